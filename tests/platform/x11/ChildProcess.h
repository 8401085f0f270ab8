// A program a test starts (X server, window manager, clients), ended when the object goes.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace qb::x11test {

class ChildProcess {
public:
    // Starts argv with the current environment plus `extraEnvironment` ("NAME=value"
    // entries override). With captureOutput, standard output is a pipe read by readLine.
    // Standard error goes to /dev/null. Throws std::runtime_error when it cannot start.
    ChildProcess(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnvironment,
                 bool captureOutput = false);
    // SIGTERM, then waits for the exit.
    ~ChildProcess();

    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return pid_; }
    // One line of standard output without its newline; nullopt on end of file or after
    // `timeoutMs` without a full line.
    std::optional<std::string> readLine(int timeoutMs);
    // True once the process has ended (reaps it).
    bool exited();
    // Waits up to timeoutMs for the end; true when it ended.
    bool waitForExit(int timeoutMs);

private:
    pid_t pid_ = -1;
    int output_ = -1;
    bool reaped_ = false;
    std::string buffer_;
};

// True when the process `pid` (not necessarily ours) is gone, or a zombie nobody has reaped yet.
bool processEnded(pid_t pid);

}  // namespace qb::x11test
