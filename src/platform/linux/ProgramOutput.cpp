// Reading a program's output; see ProgramOutput.h.
//
// The deadline covers the exit too: a program can close its output and keep running (or leave a
// child holding the pipe), and waiting for its exit without a bound would hold the caller for as
// long as it pleases. The child is reaped only after any kill, so its process group still exists
// when it is ended.
#include "platform/linux/ProgramOutput.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

extern char** environ;

namespace qb::linux_desktop::ProgramOutput {

namespace {

// Milliseconds until the deadline, at least 0.
int left(Deadline deadline) {
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) return 0;
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count();
    return ms > 60'000 ? 60'000 : static_cast<int>(ms);
}

// True once `pid` has exited (not reaped), false when the deadline passed first.
bool exitsBefore(pid_t pid, Deadline deadline) {
    // Through syscall(): this glibc's header declares pidfd_open without C linkage.
    const int handle = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    for (;;) {
        siginfo_t info{};
        if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid) {
            if (handle >= 0) ::close(handle);
            return true;
        }
        const int ms = left(deadline);
        if (ms == 0) break;
        // Without pidfds (an old kernel), look again every few milliseconds.
        pollfd exited{handle, POLLIN, 0};
        if (handle >= 0) {
            (void)::poll(&exited, 1, ms);
        } else {
            (void)::poll(nullptr, 0, ms < 5 ? ms : 5);
        }
    }
    if (handle >= 0) ::close(handle);
    return false;
}

}  // namespace

Run run(const std::vector<std::string>& argv, Deadline deadline, std::size_t limit) {
    if (argv.empty()) return {};
    int pipeEnds[2];
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // A group of its own: what it starts (a shell script's children) is ended with it.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    const int spawned = ::posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    if (spawned != 0) {
        ::close(pipeEnds[0]);
        return {};
    }

    std::string out;
    bool whole = false;
    bool late = false;
    for (;;) {
        const int ms = left(deadline);
        if (ms == 0) {
            late = true;
            break;
        }
        pollfd readable{pipeEnds[0], POLLIN, 0};
        const int ready = ::poll(&readable, 1, ms);
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) break;
        if (ready == 0) continue;  // the deadline is looked at again
        char buffer[4096];
        const ssize_t got = ::read(pipeEnds[0], buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            whole = got == 0;
            break;
        }
        out.append(buffer, static_cast<std::size_t>(got));
        if (out.size() > limit) break;
    }
    if (whole && !exitsBefore(pid, deadline)) late = true;
    // Too slow or too talkative: it and whatever it started go, and its output is not taken.
    const bool ended = !whole || late;
    if (ended) ::kill(-pid, SIGKILL);
    ::close(pipeEnds[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    Run result;
    result.late = late;
    if (!ended && WIFEXITED(status) && WEXITSTATUS(status) == 0) result.output = std::move(out);
    return result;
}

}  // namespace qb::linux_desktop::ProgramOutput
