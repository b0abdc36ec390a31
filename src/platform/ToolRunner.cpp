#include "ToolRunner.h"


#include <QProcess>

namespace platform {

ProcessToolRunner::ProcessToolRunner(HostPaths paths)
    : m_paths(std::move(paths))
{
}

ToolResult ProcessToolRunner::run(const QString &program, const QStringList &arguments, int timeoutMs)
{
    RunOptions options;
    options.timeoutMs = timeoutMs;
    return runProgram(m_paths.resolveTool(program), arguments, options);
}

std::shared_ptr<ToolRunner> defaultToolRunner()
{
    static const std::shared_ptr<ToolRunner> runner = std::make_shared<ProcessToolRunner>();
    return runner;
}

StreamingTool::StreamingTool(HostPaths paths, QObject *parent)
    : QObject(parent), m_paths(std::move(paths)), m_process(new QProcess(this))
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
    m_process->setProgram(m_paths.resolveTool(program));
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
