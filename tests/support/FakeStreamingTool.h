#pragma once

// A streaming tool driven by the test: it records how it was started and
// what was asked of it, and emits whatever output and end the test gives it.

#include "platform/StreamingTool.h"

#include <QList>
#include <QPointer>

#include <memory>

namespace fakes {

class FakeStreamingTool final : public platform::StreamingTool {
public:
    bool start(const QString &program, const QStringList &arguments) override
    {
        this->program = program;
        this->arguments = arguments;
        running = launches;
        return launches;
    }
    QString errorString() const override { return launchError; }
    void interrupt() override { ++interrupts; }
    void terminate() override { ++terminations; }
    bool isRunning() const override { return running; }

    void output(const QByteArray &chunk) { emit outputChunk(chunk); }
    void error(const QByteArray &chunk) { emit errorChunk(chunk); }
    void exit(int code)
    {
        running = false;
        emit finished(code, false);
    }
    void dieOfSignal()
    {
        running = false;
        emit finished(0, true);
    }

    bool launches = true;
    QString launchError = QStringLiteral("execve: No such file or directory");
    QString program;
    QStringList arguments;
    bool running = false;
    int interrupts = 0;
    int terminations = 0;
};

// Hands out fake tools and keeps track of them; the last one made is the
// running one.
class FakeStreamingTools {
public:
    platform::StreamingToolFactory factory()
    {
        return [this] {
            auto tool = std::make_unique<FakeStreamingTool>();
            tool->launches = nextLaunches;
            made.append(tool.get());
            return tool;
        };
    }
    FakeStreamingTool *last() const { return made.isEmpty() ? nullptr : made.last().data(); }

    bool nextLaunches = true;
    QList<QPointer<FakeStreamingTool>> made;
};

} // namespace fakes
