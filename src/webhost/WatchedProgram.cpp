// Programs handed an address, watched to their end; see WatchedProgram.h.
#include "webhost/WatchedProgram.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <thread>

namespace qb::webhost::WatchedProgram {

// Builds the pointer arrays posix_spawn expects, starts the child, and leaves its end to a
// detached thread that blocks in waitpid. The caller learns at once only whether the spawn
// succeeded; the wait status comes later, through `ended`. That callback runs on the watching
// thread, so what it captures must still be valid then.
bool start(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
           std::function<void(int waitStatus)> ended) {
    if (argv.empty() || argv[0].empty()) return false;
    std::vector<char*> args;
    // These pointers borrow from `argv`, which outlives the spawn call, so no text is copied.
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& entry : environment) envp.push_back(const_cast<char*>(entry.c_str()));
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // The engine ignores SIGPIPE and its threads block signals; both would pass to the program
    // and to whatever it starts.
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    // The mask and the default set take effect only with their flags.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = -1;
    // "xdg-open" is searched for in $PATH; "/usr/bin/xdg-open" is run as given.
    const int status = argv[0].find('/') != std::string::npos
                           ? posix_spawn(&pid, args[0], &actions, &attributes, args.data(), envp.data())
                           : posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), envp.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (status != 0) return false;

    std::thread([pid, ended = std::move(ended)] {
        int waitStatus = 0;
        pid_t reaped = -1;
        // A signal can interrupt the wait, which is then repeated; after another error `ended` is
        // not called.
        while ((reaped = ::waitpid(pid, &waitStatus, 0)) < 0 && errno == EINTR) {
        }
        if (reaped == pid && ended) ended(waitStatus);
    }).detach();
    return true;
}

}  // namespace qb::webhost::WatchedProgram
