#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

namespace platform {

// Outcome of one run of a program.
struct ToolResult {
    bool started = false;     // the program could be launched at all
    bool timedOut = false;    // killed after the timeout
    bool crashed = false;     // ended by a signal
    bool outputLimitExceeded = false; // stopped once its output passed the limit
    int exitCode = -1;
    QByteArray standardOutput;
    QByteArray standardError;

    // True only for a program that started, ran to its end and exited with 0.
    bool succeeded() const { return started && !timedOut && !crashed && !outputLimitExceeded && exitCode == 0; }
};

struct RunOptions {
    // A run that must never be cut short (one whose end another process
    // decides) passes noTimeout.
    static constexpr int noTimeout = -1;
    int timeoutMs = 15000;
    // Fed to the program's standard input; empty means /dev/null.
    QString standardInputFile;
    // Removed from the environment the program inherits.
    QStringList unsetEnvironment;
    // Starts the program in a session of its own, without a controlling
    // terminal, so a program that would prompt on /dev/tty fails instead.
    bool newSession = false;
    // Stops the program once its standard output passes this many bytes
    // (the result then holds limit + 1 bytes); negative means no limit.
    qint64 outputLimit = -1;
};

// Runs a program by path with an argument list (never through a shell),
// draining both pipes while it runs so a chatty program cannot block on a
// full pipe, and killing it once the timeout passes (a timed-out run fails).
// Blocking; callable on any thread. The one way this code base runs a
// program and waits for it: the app's tool runner, the stand-ins and the
// test lab all use it.
ToolResult runProgram(const QString &program, const QStringList &arguments, const RunOptions &options = {});

// runProgram as an injectable facility.
using ProgramRunner = std::function<ToolResult(const QString &program, const QStringList &arguments,
                                               const RunOptions &options)>;

} // namespace platform
