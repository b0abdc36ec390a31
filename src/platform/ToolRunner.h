#pragma once

#include "HostPaths.h"
#include "ProgramRunner.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QProcess;

namespace platform {

// Runs a tool with an argument list (never through a shell). The program is
// given by its Mac path; implementations map it to this host (see HostPaths).
class ToolRunner {
public:
    static constexpr int defaultTimeoutMs = 15000;

    virtual ~ToolRunner() = default;
    virtual ToolResult run(const QString &program, const QStringList &arguments,
                           int timeoutMs = defaultTimeoutMs) = 0;
};

// QProcess-based runner. Both pipes are drained while the tool runs, so a
// chatty tool cannot block on a full pipe; a hung tool is killed at the timeout.
class ProcessToolRunner final : public ToolRunner {
public:
    explicit ProcessToolRunner(HostPaths paths = HostPaths());
    ToolResult run(const QString &program, const QStringList &arguments,
                   int timeoutMs = defaultTimeoutMs) override;

private:
    HostPaths m_paths;
};

// The runner services use when none is injected.
std::shared_ptr<ToolRunner> defaultToolRunner();

// Streaming variant: delivers standard output in chunks while the tool runs.
class StreamingTool : public QObject {
    Q_OBJECT
public:
    explicit StreamingTool(HostPaths paths = HostPaths(), QObject *parent = nullptr);
    ~StreamingTool() override;

    // Starts the tool; returns false when it could not be launched.
    bool start(const QString &program, const QStringList &arguments);
    void terminate();
    bool isRunning() const;

signals:
    void outputChunk(const QByteArray &chunk);
    void errorChunk(const QByteArray &chunk);
    void finished(int exitCode, bool crashed);

private:
    HostPaths m_paths;
    QProcess *m_process = nullptr;
};

} // namespace platform
