// Times whole program runs for the command-line benchmark. The commands run in turn, round
// after round, so a busy machine slows them all alike; prints, per command, the median wall
// time and the median CPU time (user + system) of the child, and each median's ratio to the
// first command's.
//
//   qb_spawn_timer ROUNDS -- LABEL PROGRAM [ARG...] -- LABEL PROGRAM [ARG...] ...
//
// Each command runs with HOME taken from the environment variable QB_HOME_<LABEL> when set,
// standard output to /dev/null; a command that fails stops the run.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct Command {
    std::string label;
    std::vector<std::string> argv;
    std::vector<std::string> environment;
    std::vector<double> wall, cpu;  // milliseconds
};

double milliseconds(const timeval& t) { return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3; }

double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

bool runOnce(Command& command) {
    std::vector<char*> argv;
    for (auto& a : command.argv) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<char*> env;
    for (auto& e : command.environment) env.push_back(e.data());
    env.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        std::fprintf(stderr, "cannot run %s: %s\n", argv[0], std::strerror(spawned));
        return false;
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) return false;
    const auto end = std::chrono::steady_clock::now();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s failed (status %d)\n", command.label.c_str(), status);
        return false;
    }
    command.wall.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    command.cpu.push_back(milliseconds(usage.ru_utime) + milliseconds(usage.ru_stime));
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: qb_spawn_timer ROUNDS -- LABEL PROGRAM [ARG...] [-- ...]\n");
        return 2;
    }
    const int rounds = std::atoi(argv[1]);
    std::vector<Command> commands;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0) {
            commands.emplace_back();
            continue;
        }
        if (commands.empty()) return 2;
        Command& c = commands.back();
        if (c.label.empty()) {
            c.label = argv[i];
        } else {
            c.argv.emplace_back(argv[i]);
        }
    }
    for (Command& c : commands) {
        const std::string key = "QB_HOME_" + c.label;
        for (char** e = environ; *e; ++e) {
            if (std::strncmp(*e, "HOME=", 5) != 0) c.environment.emplace_back(*e);
        }
        const char* home = std::getenv(key.c_str());
        c.environment.push_back(std::string("HOME=") + (home ? home : (std::getenv("HOME") ? std::getenv("HOME") : "/")));
        if (c.argv.empty()) return 2;
    }
    // One warm-up round, untimed.
    for (Command& c : commands) {
        if (!runOnce(c)) return 1;
        c.wall.clear();
        c.cpu.clear();
    }
    for (int round = 0; round < rounds; ++round) {
        for (Command& c : commands) {
            if (!runOnce(c)) return 1;
        }
    }
    const double wall0 = median(commands.front().wall), cpu0 = median(commands.front().cpu);
    std::printf("%-34s %10s %8s %10s %8s\n", "command (medians of runs in turn)", "wall ms", "x first", "cpu ms", "x first");
    for (const Command& c : commands) {
        const double wall = median(c.wall), cpu = median(c.cpu);
        std::printf("%-34s %10.3f %8.2f %10.3f %8.2f\n", c.label.c_str(), wall, wall0 > 0 ? wall / wall0 : 0, cpu,
                    cpu0 > 0 ? cpu / cpu0 : 0);
    }
    return 0;
}
