// The built QuillbayMenu as a test starts it: its own environment (a temporary $HOME, the test
// X server), standard output and error into a log file, ASan reports into files of their own.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace qb::tray::test {

class AppProcess {
public:
    // Starts `program` with exactly `environment` ("NAME=value"); output goes to `logPath`.
    AppProcess(const std::string& program, const std::vector<std::string>& environment, const std::string& logPath);
    // SIGKILL when still running.
    ~AppProcess();
    AppProcess(const AppProcess&) = delete;
    AppProcess& operator=(const AppProcess&) = delete;

    // What a test gives the app and the tool beside `home` (a temporary one) and the display:
    // its own XDG folders under `home`, `path` as PATH, no session bus, and sanitizer reports
    // into files of their own under `home` (asan.*, ubsan.*), which the tests look for.
    static std::vector<std::string> environmentIn(const std::string& home, const std::string& path);

    pid_t pid() const { return pid_; }
    // The exit status (128 + signal when a signal ended it) once it ended within `timeoutMs`.
    std::optional<int> waitForExit(int timeoutMs);
    bool running();
    void signal(int number);

private:
    pid_t pid_ = -1;
    std::optional<int> status_;
};

}  // namespace qb::tray::test
