// posix_spawn with the log file opened as standard output and error.
#include "AppProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <stdexcept>
#include "support/MachineDeadline.h"

namespace qb::tray::test {

AppProcess::AppProcess(const std::string& program, const std::vector<std::string>& environment,
                       const std::string& logPath) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // Append mode lets two apps started on one log path, or a later start, add to the file without
    // overwriting each other's output.
    posix_spawn_file_actions_addopen(&actions, 1, logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    // Must come after descriptor 1 is opened: the actions run in order, and standard error then
    // shares the log's open file.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    std::vector<char*> argv{const_cast<char*>(program.c_str()), nullptr};
    std::vector<char*> envp;
    // The pointers borrow the strings of `environment`, which outlives the spawn call.
    for (const auto& entry : environment) envp.push_back(const_cast<char*>(entry.c_str()));
    envp.push_back(nullptr);
    // posix_spawn returns its error number rather than setting errno, so any nonzero result means
    // failure.
    const int failed = ::posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) throw std::runtime_error("could not start " + program);
}

std::vector<std::string> AppProcess::environmentIn(const std::string& home, const std::string& path) {
    return {"HOME=" + home,
            "PATH=" + path,
            "XDG_CONFIG_HOME=" + home + "/.config",
            "XDG_DATA_HOME=" + home + "/.local/share",
            "XDG_CACHE_HOME=" + home + "/.cache",
            "XDG_RUNTIME_DIR=" + home + "/run",
            "LANG=C.UTF-8",
            // No session bus, as for the server's own programs: without the variable the
            // D-Bus library's fallback search leaks on its way out.
            "DBUS_SESSION_BUS_ADDRESS=disabled:",
            "ASAN_OPTIONS=detect_leaks=1:log_path=" + home + "/asan",
            "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:log_path=" + home + "/ubsan"};
}

AppProcess::~AppProcess() {
    if (running()) {
        ::kill(pid_, SIGKILL);
        waitForExit(10000);
    }
}

// Polls about every 10 ms. The status is kept in `status_` because waitpid can collect a child
// only once; later calls return the kept value at once.
std::optional<int> AppProcess::waitForExit(int timeoutMs) {
    qb::test::MachineDeadline deadline(timeoutMs);
    while (!status_) {
        int raw = 0;
        const pid_t done = ::waitpid(pid_, &raw, WNOHANG);
        if (done == pid_) {
            // An app ended by SIGKILL (9) gives 137.
            status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
            break;
        }
        if (done < 0 || deadline.expired()) break;
        ::poll(nullptr, 0, 10);
    }
    return status_;
}

// A timeout of 0 still makes one waitpid call, so this also collects a child that has just ended.
bool AppProcess::running() { return !waitForExit(0).has_value(); }

void AppProcess::signal(int number) {
    // Once collected, the pid may belong to another process, so it is signalled only while the
    // child is uncollected.
    if (running()) ::kill(pid_, number);
}

}  // namespace qb::tray::test
