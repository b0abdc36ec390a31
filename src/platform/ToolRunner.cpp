/*
 * Maps each requested tool path through HostPaths and runs it with runProgram; one shared runner
 * serves callers that inject none.
 */
#include "ToolRunner.h"

namespace platform {

ProcessToolRunner::ProcessToolRunner(HostPaths paths)
    : m_paths(std::move(paths))
{
}

ToolResult ProcessToolRunner::run(const QString &program, const QStringList &arguments, int timeoutMs)
{
    RunOptions options;
    options.timeoutMs = timeoutMs;
    // Unset so a terminal's width cannot cut tool output.
    options.unsetEnvironment = {QStringLiteral("COLUMNS"), QStringLiteral("LINES")};
    return runProgram(m_paths.resolveTool(program), arguments, options);
}

std::shared_ptr<ToolRunner> defaultToolRunner()
{
    static const std::shared_ptr<ToolRunner> runner = std::make_shared<ProcessToolRunner>();
    return runner;
}

} // namespace platform
