// Runs a program with posix_spawn, an argument vector and pipes, and collects its output and
// exit status. Output is read while the program runs, so large texts cannot block it.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace qb::test {

struct ToolResult {
    int exitCode = -1;   // the exit status, or 128 + signal number when a signal ended it
    std::string stdout;
    std::string stderr;  // empty when merged into stdout
};

struct ToolOptions {
    std::vector<std::string> environment;   // "NAME=value" entries, the whole environment
    std::optional<std::string> workingDirectory;
    std::optional<std::string> standardInput;  // fed through a pipe; none: /dev/null
    bool mergeStandardError = false;        // stderr into the same pipe as stdout, in write order
    bool readerGone = false;                // stdout is a pipe whose reader closed before the start
};

// A program started and not yet waited for.
class RunningTool {
public:
    RunningTool(const std::string& program, const std::vector<std::string>& arguments, const ToolOptions& options);
    ~RunningTool();
    RunningTool(const RunningTool&) = delete;
    RunningTool& operator=(const RunningTool&) = delete;

    // Reads both pipes to their end and waits for the program.
    ToolResult finish();

private:
    pid_t pid_ = -1;
    int out_ = -1;
    int err_ = -1;
    bool finished_ = false;
};

ToolResult runTool(const std::string& program, const std::vector<std::string>& arguments, const ToolOptions& options);

}  // namespace qb::test
