// The reaper is a detached thread per child: launches are rare, and it keeps zombies from
// piling up without taking SIGCHLD away from the rest of the program.
#include "platform/x11/ProcessLauncher.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

extern char** environ;

namespace qb::x11::ProcessLauncher {

int spawn(const std::vector<std::string>& argv) {
    if (argv.empty() || argv[0].empty()) return -1;
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    pid_t pid = -1;
    int status = argv[0].find('/') != std::string::npos
                     ? posix_spawn(&pid, args[0], nullptr, &attributes, args.data(), environ)
                     : posix_spawnp(&pid, args[0], nullptr, &attributes, args.data(), environ);
    posix_spawnattr_destroy(&attributes);
    if (status != 0) return -1;
    std::thread([pid] {
        int ignored = 0;
        while (::waitpid(pid, &ignored, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return pid;
}

}  // namespace qb::x11::ProcessLauncher
