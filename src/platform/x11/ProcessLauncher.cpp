// The reaper is a detached thread per child: launches are rare, and it keeps zombies from
// piling up without taking SIGCHLD away from the rest of the program. It notes how the child
// ended.
#include "platform/x11/ProcessLauncher.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>

extern char** environ;

namespace qb::x11::ProcessLauncher {

namespace {

std::mutex& lock() {
    static std::mutex mutex;
    return mutex;
}

// The children reaped, oldest first, with their wait status. Never destroyed: a reaper thread
// may still write here while the program ends.
struct Endings {
    std::mutex mutex;
    std::deque<std::pair<int, int>> list;
};

Endings& endings() {
    static auto* kept = new Endings;
    return *kept;
}

// Each variable set for this process alone, with its value before (nullopt: unset).
std::map<std::string, std::optional<std::string>, std::less<>>& usersValues() {
    static std::map<std::string, std::optional<std::string>, std::less<>> values;
    return values;
}

}  // namespace

int spawn(const std::vector<std::string>& argv) { return spawn(argv, {}); }

int spawn(const std::vector<std::string>& argv, const std::vector<std::string>& variables) {
    if (argv.empty() || argv[0].empty()) return -1;
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    std::vector<std::string> environment = usersEnvironment();
    for (const std::string& variable : variables) {
        const std::size_t equals = variable.find('=');
        if (equals == std::string::npos) continue;
        const std::string_view name = std::string_view(variable).substr(0, equals + 1);
        std::erase_if(environment, [&](const std::string& entry) { return entry.starts_with(name); });
        environment.push_back(variable);
    }
    std::vector<char*> envp;
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    pid_t pid = -1;
    int status = argv[0].find('/') != std::string::npos
                     ? posix_spawn(&pid, args[0], nullptr, &attributes, args.data(), envp.data())
                     : posix_spawnp(&pid, args[0], nullptr, &attributes, args.data(), envp.data());
    posix_spawnattr_destroy(&attributes);
    if (status != 0) return -1;
    {
        // An earlier child's ending under the same number is not this one's. Done before the
        // reaper starts, so it cannot remove the new child's own ending.
        Endings& kept = endings();
        const std::lock_guard guard(kept.mutex);
        std::erase_if(kept.list, [&](const auto& ending) { return ending.first == pid; });
    }
    std::thread([pid] {
        int waitStatus = 0;
        pid_t reaped = -1;
        while ((reaped = ::waitpid(pid, &waitStatus, 0)) < 0 && errno == EINTR) {
        }
        if (reaped != pid) return;
        Endings& kept = endings();
        const std::lock_guard guard(kept.mutex);
        kept.list.emplace_back(pid, waitStatus);
        while (kept.list.size() > keptEndings) kept.list.pop_front();
    }).detach();
    return pid;
}

std::optional<int> endStatus(int pid) {
    Endings& kept = endings();
    const std::lock_guard guard(kept.mutex);
    for (const auto& [child, waitStatus] : kept.list) {
        if (child == pid) return waitStatus;
    }
    return std::nullopt;
}

void setOwnVariable(const std::string& name, const std::string& value) {
    const std::lock_guard guard(lock());
    if (!usersValues().contains(name)) {
        const char* before = std::getenv(name.c_str());
        usersValues().emplace(name, before ? std::optional<std::string>(before) : std::nullopt);
    }
    ::setenv(name.c_str(), value.c_str(), 1);
}

std::vector<std::string> usersEnvironment() {
    const std::lock_guard guard(lock());
    std::vector<std::string> entries;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        const std::string_view text(*entry);
        if (!usersValues().contains(text.substr(0, text.find('=')))) entries.emplace_back(text);
    }
    for (const auto& [name, value] : usersValues()) {
        if (value) entries.push_back(name + "=" + *value);
    }
    return entries;
}

}  // namespace qb::x11::ProcessLauncher
