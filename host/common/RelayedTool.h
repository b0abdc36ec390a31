#pragma once

#include <QByteArray>
#include <QStringList>

#include <functional>

namespace standin {

// Runs a host tool by absolute path as the stand-in's child and relays its
// output, so that to the caller the stand-in behaves as the tool itself:
// - SIGINT, SIGTERM and SIGHUP are caught before the tool starts and passed
//   on to it (one that arrives before the fork is passed on right after);
// - the tool dies with the stand-in (parent-death signal), even a killed one;
// - the tool runs with LC_ALL=C, so its messages stay the ones we read;
// - both pipes are read to their end; complete lines are handed over with
//   complete = true, a last line without newline with complete = false;
// - the caller's handlers write what they want, unbuffered.
// Returns the tool's exit status. When the tool died of a signal, the
// stand-in dies of the same signal (it does not return).
struct RelayHandlers {
    std::function<void(const QByteArray &line, bool complete)> standardOutputLine;
    std::function<void(const QByteArray &line, bool complete)> standardErrorLine;
    // Called once, after standard output reached its end.
    std::function<void()> standardOutputEnded;
};
int relayTool(const QString &path, const QStringList &arguments, const RelayHandlers &handlers);

// Writes all bytes to a file descriptor, retrying after interruptions.
void writeAll(int fd, const QByteArray &bytes);

// One line on stderr and exit status 64, for any other command line.
[[noreturn]] void usageError(const char *usage);

} // namespace standin
