#include "ProgramRunner.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>

#include <algorithm>

#include <unistd.h>

namespace platform {

ToolResult runProgram(const QString &program, const QStringList &arguments, const RunOptions &options)
{
    ToolResult result;
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setStandardInputFile(options.standardInputFile.isEmpty() ? QProcess::nullDevice()
                                                                      : options.standardInputFile);
    if (!options.unsetEnvironment.isEmpty()) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const QString &name : options.unsetEnvironment)
            environment.remove(name);
        process.setProcessEnvironment(environment);
    }
    if (options.newSession)
        process.setChildProcessModifier([] { ::setsid(); });
    process.start(QIODevice::ReadOnly);
    if (!process.waitForStarted(5000)) {
        result.standardError = process.errorString().toUtf8();
        return result;
    }
    result.started = true;

    const auto overLimit = [&] {
        return options.outputLimit >= 0 && result.standardOutput.size() > options.outputLimit;
    };
    QElapsedTimer clock;
    clock.start();
    while (process.state() != QProcess::NotRunning) {
        const qint64 left = options.timeoutMs < 0 ? 100 : options.timeoutMs - clock.elapsed();
        if (left <= 0) {
            result.timedOut = true;
            process.kill();
            process.waitForFinished(2000);
            break;
        }
        process.waitForReadyRead(int(std::min<qint64>(left, 100)));
        result.standardOutput += process.readAllStandardOutput();
        result.standardError += process.readAllStandardError();
        if (overLimit()) {
            result.outputLimitExceeded = true;
            process.kill();
            process.waitForFinished(2000);
            break;
        }
    }
    if (!result.outputLimitExceeded) {
        result.standardOutput += process.readAllStandardOutput();
        result.outputLimitExceeded = overLimit();
    }
    result.standardError += process.readAllStandardError();
    if (result.outputLimitExceeded)
        result.standardOutput.truncate(options.outputLimit + 1);
    else if (!result.timedOut) {
        result.crashed = process.exitStatus() == QProcess::CrashExit;
        result.exitCode = result.crashed ? -1 : process.exitCode();
    }
    return result;
}

} // namespace platform
