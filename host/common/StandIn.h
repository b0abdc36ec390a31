#pragma once

#include "platform/ProgramRunner.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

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

// A link name safe to hand to a tool or write into a rule: 1-15 characters
// (the kernel's limit) of letters, digits, "_", "." and "-", not starting
// with "-" or ".".
bool isInterfaceName(const QString &name);

// `ip` from iproute2.
ToolResult runIp(const QStringList &arguments);

// The network namespace the stand-in runs in, as the inode number of
// /proc/self/ns/net ("4026531840"); state that belongs to one namespace is
// kept per namespace under this key. Empty when it cannot be read.
QString networkNamespaceKey();

// An exclusive flock(2) on a file in the state folder, released when the
// object goes or the process dies (so a killed holder never leaves it held).
class StateLock {
public:
    StateLock() = default;
    ~StateLock();
    StateLock(const StateLock &) = delete;
    StateLock &operator=(const StateLock &) = delete;

    // Waits up to timeoutMs for the lock (0: try once). False when it is held
    // elsewhere or the file cannot be opened.
    bool lock(const QString &fileName, int timeoutMs);
    void unlock();

private:
    int m_fd = -1;
};

// Reads a file the stand-ins own without following a symbolic link at its
// last component, only when it is a regular file of at most maxBytes.
std::optional<QByteArray> readRegularFile(const QString &path, qint64 maxBytes, QString *reason = nullptr);

} // namespace standin
