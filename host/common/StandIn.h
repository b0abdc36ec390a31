#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace standin {

// Folder where stand-ins keep their state (service modes, DNS servers, the
// service map). Only stand-ins read CORVANE_HOST_STATE; the app never does.
QString stateFolder();
QString statePath(const QString &fileName);

// Creates the state folder (world-readable) when missing.
bool ensureStateFolder();

// Writes a state file atomically, readable by everyone: the app reads state
// as an ordinary user while changes run as root.
bool writeStateFile(const QString &fileName, const QByteArray &bytes);

struct ProgramResult {
    bool started = false;
    int exitCode = -1;
    QByteArray standardOutput;
    QByteArray standardError;
    bool succeeded() const { return started && exitCode == 0; }
};

// Runs a program with an argument list (never through a shell) and waits for
// it; a run that outlasts timeoutMs is killed and fails.
ProgramResult runProgram(const QString &program, const QStringList &arguments, int timeoutMs = 20000);
// `ip` from iproute2.
ProgramResult runIp(const QStringList &arguments);

} // namespace standin
