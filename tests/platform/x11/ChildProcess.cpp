// Children are started with posix_spawn and an argument vector, like the product does.
#include "ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <stdexcept>
#include "support/MachineDeadline.h"

extern char** environ;

namespace qb::x11test {

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnvironment,
                           bool captureOutput) {
    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        bool overridden = false;
        for (const std::string& extra : extraEnvironment) {
            if (entry.compare(0, extra.find('=') + 1, extra, 0, extra.find('=') + 1) == 0) overridden = true;
        }
        if (!overridden) environment.push_back(entry);
    }
    environment.insert(environment.end(), extraEnvironment.begin(), extraEnvironment.end());
    std::vector<char*> args, envs;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const std::string& e : environment) envs.push_back(const_cast<char*>(e.c_str()));
    envs.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    int pipeFds[2] = {-1, -1};
    if (captureOutput) {
        if (::pipe2(pipeFds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    } else {
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    }
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    int status = posix_spawnp(&pid_, args[0], &actions, nullptr, args.data(), envs.data());
    posix_spawn_file_actions_destroy(&actions);
    if (captureOutput) {
        ::close(pipeFds[1]);
        output_ = pipeFds[0];
    }
    if (status != 0) {
        if (output_ >= 0) ::close(output_);
        throw std::runtime_error("cannot start " + argv[0] + ": " + std::strerror(status));
    }
}

ChildProcess::~ChildProcess() {
    if (!reaped_) {
        ::kill(pid_, SIGTERM);
        if (!waitForExit(3000)) {
            ::kill(pid_, SIGKILL);
            int ignored = 0;
            ::waitpid(pid_, &ignored, 0);
        }
    }
    if (output_ >= 0) ::close(output_);
}

std::optional<std::string> ChildProcess::readLine(int timeoutMs) {
    qb::test::MachineDeadline deadline(timeoutMs);
    while (true) {
        if (auto newline = buffer_.find('\n'); newline != std::string::npos) {
            std::string line = buffer_.substr(0, newline);
            buffer_.erase(0, newline + 1);
            return line;
        }
        const std::chrono::milliseconds left = deadline.left();
        if (output_ < 0 || left.count() <= 0) return std::nullopt;
        pollfd fd{output_, POLLIN, 0};
        if (::poll(&fd, 1, static_cast<int>(left.count())) <= 0) continue;
        char chunk[256];
        ssize_t n = ::read(output_, chunk, sizeof chunk);
        if (n <= 0) return std::nullopt;
        buffer_.append(chunk, static_cast<std::size_t>(n));
    }
}

bool ChildProcess::exited() {
    if (reaped_) return true;
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) reaped_ = true;
    return reaped_;
}

bool ChildProcess::waitForExit(int timeoutMs) {
    // Polls the child's state; a pidfd would avoid it but needs Linux 5.3 headers on CI too.
    qb::test::MachineDeadline deadline(timeoutMs);
    while (!exited()) {
        if (deadline.expired()) return false;
        ::poll(nullptr, 0, 5);
    }
    return true;
}

}  // namespace qb::x11test
