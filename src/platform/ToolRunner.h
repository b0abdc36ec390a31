#pragma once

#include "HostPaths.h"
#include "ProgramRunner.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace platform {

// Runs a tool with an argument list (never through a shell). The program is
// given by its Mac path; implementations map it to this host (see HostPaths).
class ToolRunner {
public:
    static constexpr int defaultTimeoutMs = 15000;

    virtual ~ToolRunner() = default;
    virtual ToolResult run(const QString &program, const QStringList &arguments,
                           int timeoutMs = defaultTimeoutMs) = 0;
};

// QProcess-based runner. Both pipes are drained while the tool runs, so a
// chatty tool cannot block on a full pipe; a hung tool is killed at the timeout
// (RunOptions::noTimeout waits for its end however long it takes). Tools do
// not inherit COLUMNS or LINES: `ps -o command=` cuts its lines to COLUMNS.
class ProcessToolRunner final : public ToolRunner {
public:
    explicit ProcessToolRunner(HostPaths paths = HostPaths());
    ToolResult run(const QString &program, const QStringList &arguments,
                   int timeoutMs = defaultTimeoutMs) override;

private:
    HostPaths m_paths;
};

// The runner services use when none is injected.
std::shared_ptr<ToolRunner> defaultToolRunner();

} // namespace platform
