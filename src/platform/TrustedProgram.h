#pragma once

#include "ProgramRunner.h"

#include <QString>
#include <QStringList>

namespace platform {

// A program file that only root can have put in place or changed: the file
// and every folder on its path, from trustedFrom down (trustedFrom itself
// included), belong to root and are writable by nobody else, and no part
// below trustedFrom is a symbolic link. The file is opened while it is
// checked and the open file is what runs, so it cannot be swapped between
// the check and the start. Production checks from "/"; tests check a layout
// built inside a root-owned temporary folder.
class TrustedProgram {
public:
    explicit TrustedProgram(const QString &path, const QString &trustedFrom = QStringLiteral("/"));
    ~TrustedProgram();
    TrustedProgram(const TrustedProgram &) = delete;
    TrustedProgram &operator=(const TrustedProgram &) = delete;

    bool isTrusted() const { return m_fd >= 0; }
    // Why it is not trusted, naming the file or folder at fault.
    const QString &problem() const { return m_problem; }

    // Runs the checked file (see runProgram); a program that is not trusted
    // is never started.
    ToolResult run(const QStringList &arguments, const RunOptions &options = {}) const;

private:
    int m_fd = -1;
    QString m_problem;
};

} // namespace platform
