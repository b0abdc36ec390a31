#include "ToolRunner.h"

#include "HostPaths.h"

#include <QElapsedTimer>
#include <QProcess>

namespace platform {

ToolResult ProcessToolRunner::run(const QString &program, const QStringList &arguments, int timeoutMs)
{
    ToolResult result;
    QProcess process;
    process.setProgram(HostPaths::resolveTool(program));
    process.setArguments(arguments);
    process.start(QIODevice::ReadOnly);
    if (!process.waitForStarted(5000)) {
        result.started = false;
        return result;
    }
    result.started = true;
    process.closeWriteChannel();

    // Drain both pipes while waiting so a tool that prints more than a pipe
    // holds never blocks, and give up once the deadline passes.
    QElapsedTimer clock;
    clock.start();
    while (process.state() != QProcess::NotRunning) {
        const qint64 left = timeoutMs - clock.elapsed();
        if (left <= 0) {
            result.timedOut = true;
            process.kill();
            process.waitForFinished(2000);
            break;
        }
        process.waitForReadyRead(int(std::min<qint64>(left, 100)));
        result.standardOutput += process.readAllStandardOutput();
        result.standardError += process.readAllStandardError();
    }
    result.standardOutput += process.readAllStandardOutput();
    result.standardError += process.readAllStandardError();
    if (!result.timedOut) {
        result.crashed = process.exitStatus() == QProcess::CrashExit;
        result.exitCode = process.exitCode();
    }
    return result;
}

std::shared_ptr<ToolRunner> defaultToolRunner()
{
    static const std::shared_ptr<ToolRunner> runner = std::make_shared<ProcessToolRunner>();
    return runner;
}

StreamingTool::StreamingTool(QObject *parent)
    : QObject(parent), m_process(new QProcess(this))
{
    connect(m_process, &QProcess::readyReadStandardOutput, this,
            [this] { emit outputChunk(m_process->readAllStandardOutput()); });
    connect(m_process, &QProcess::readyReadStandardError, this,
            [this] { emit errorChunk(m_process->readAllStandardError()); });
    connect(m_process, &QProcess::finished, this, [this](int code, QProcess::ExitStatus status) {
        emit finished(code, status == QProcess::CrashExit);
    });
}

StreamingTool::~StreamingTool()
{
    if (m_process->state() != QProcess::NotRunning) {
        m_process->kill();
        m_process->waitForFinished(2000);
    }
}

bool StreamingTool::start(const QString &program, const QStringList &arguments)
{
    m_process->setProgram(HostPaths::resolveTool(program));
    m_process->setArguments(arguments);
    m_process->start(QIODevice::ReadOnly);
    return m_process->waitForStarted(5000);
}

void StreamingTool::terminate()
{
    if (m_process->state() != QProcess::NotRunning)
        m_process->terminate();
}

bool StreamingTool::isRunning() const
{
    return m_process->state() != QProcess::NotRunning;
}

} // namespace platform
