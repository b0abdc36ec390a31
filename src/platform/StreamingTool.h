#pragma once

#include "HostPaths.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QProcess;

namespace platform {

// A tool whose output arrives in chunks while it runs (ping, trace route).
// Every chunk of a run is delivered before finished(); finished() comes once.
class StreamingTool : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Starts the tool (given by its Mac path); false when it could not be
    // launched, with the reason in errorString().
    virtual bool start(const QString &program, const QStringList &arguments) = 0;
    virtual QString errorString() const = 0;
    // SIGINT, as a terminal's interrupt key sends it.
    virtual void interrupt() = 0;
    // SIGTERM.
    virtual void terminate() = 0;
    virtual bool isRunning() const = 0;

signals:
    void outputChunk(const QByteArray &chunk);
    void errorChunk(const QByteArray &chunk);
    // crashed: the tool was ended by a signal it did not handle; exitCode
    // means nothing then.
    void finished(int exitCode, bool crashed);
};

// Makes a fresh tool for each run.
using StreamingToolFactory = std::function<std::unique_ptr<StreamingTool>()>;

// QProcess-based tool; the program is mapped through the host paths. When
// the application is about to quit, a running tool gets SIGTERM.
class ProcessStreamingTool final : public StreamingTool {
    Q_OBJECT
public:
    explicit ProcessStreamingTool(HostPaths paths, QObject *parent = nullptr);
    ~ProcessStreamingTool() override;

    bool start(const QString &program, const QStringList &arguments) override;
    QString errorString() const override;
    void interrupt() override;
    void terminate() override;
    bool isRunning() const override;

    static StreamingToolFactory factory(HostPaths paths);

private:
    void drain();

    HostPaths m_paths;
    QProcess *m_process = nullptr;
};

} // namespace platform
