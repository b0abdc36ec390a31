#pragma once

#include "platform/ProgramRunner.h"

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

// Outside text (an argument, a name from the service map, a tool's message)
// made fit to echo on one line: control characters shown as \xNN, cut to
// maxLength characters with "…" when longer.
QString printable(const QString &text, qsizetype maxLength = 64);

using platform::ToolResult;
using platform::runProgram;

// `ip` from iproute2.
ToolResult runIp(const QStringList &arguments);

} // namespace standin
