#include "StreamingTool.h"

#include <QCoreApplication>
#include <QProcess>

#include <csignal>

namespace platform {

ProcessStreamingTool::ProcessStreamingTool(HostPaths paths, QObject *parent)
    : StreamingTool(parent), m_paths(std::move(paths)), m_process(new QProcess(this))
{
    connect(m_process, &QProcess::readyReadStandardOutput, this, &ProcessStreamingTool::drain);
    connect(m_process, &QProcess::readyReadStandardError, this, &ProcessStreamingTool::drain);
    connect(m_process, &QProcess::finished, this, [this](int code, QProcess::ExitStatus status) {
        // Whatever is still buffered belongs to the run and goes out first.
        drain();
        emit finished(code, status == QProcess::CrashExit);
    });
    if (QCoreApplication *app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &ProcessStreamingTool::terminate);
}

ProcessStreamingTool::~ProcessStreamingTool()
{
    if (m_process->state() != QProcess::NotRunning) {
        m_process->disconnect(this);
        m_process->kill();
        m_process->waitForFinished(2000);
    }
}

StreamingToolFactory ProcessStreamingTool::factory(HostPaths paths)
{
    return [paths] { return std::make_unique<ProcessStreamingTool>(paths); };
}

bool ProcessStreamingTool::start(const QString &program, const QStringList &arguments)
{
    m_process->setProgram(m_paths.resolveTool(program));
    m_process->setArguments(arguments);
    m_process->start(QIODevice::ReadOnly);
    return m_process->waitForStarted(5000);
}

QString ProcessStreamingTool::errorString() const
{
    return m_process->errorString();
}

void ProcessStreamingTool::drain()
{
    const QByteArray out = m_process->readAllStandardOutput();
    if (!out.isEmpty())
        emit outputChunk(out);
    const QByteArray err = m_process->readAllStandardError();
    if (!err.isEmpty())
        emit errorChunk(err);
}

void ProcessStreamingTool::interrupt()
{
    if (m_process->state() == QProcess::Running && m_process->processId() > 0)
        ::kill(pid_t(m_process->processId()), SIGINT);
}

void ProcessStreamingTool::terminate()
{
    if (m_process->state() != QProcess::NotRunning)
        m_process->terminate();
}

bool ProcessStreamingTool::isRunning() const
{
    return m_process->state() != QProcess::NotRunning;
}

} // namespace platform
