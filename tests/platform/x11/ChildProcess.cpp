// Children are started with an argument vector, never a shell, like the product does.
#include "ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include "support/MachineDeadline.h"

extern char** environ;

namespace qb::x11test {

namespace {

// The program's path as execvp would find it on the child's PATH; "" when there is none.
std::string resolve(const std::string& name, const std::vector<std::string>& environment) {
    if (name.find('/') != std::string::npos) return name;
    std::string path = "/usr/local/bin:/usr/bin:/bin";
    for (const std::string& entry : environment) {
        if (entry.rfind("PATH=", 0) == 0) path = entry.substr(5);
    }
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find(':', start);
        if (end == std::string::npos) end = path.size();
        const std::string folder = end > start ? path.substr(start, end - start) : ".";
        const std::string candidate = folder + "/" + name;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return "";
}

}  // namespace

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

    // Everything the child needs is made before the fork: between fork and exec only
    // async-signal-safe calls are allowed in a process with threads.
    const std::string program = resolve(argv[0], environment);
    if (program.empty()) throw std::runtime_error("cannot start " + argv[0] + ": not found");
    int pipeFds[2] = {-1, -1};
    if (captureOutput && ::pipe2(pipeFds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    const int devNull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    const pid_t parent = ::getpid();
    pid_ = ::fork();
    if (pid_ == 0) {
        // The child ends with the test process, also when that dies without running its
        // destructors (a sanitizer's report, a test timeout's SIGKILL): an X server or a bus
        // left running holds its display number and its files for every later run.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != parent) ::_exit(127);
        ::dup2(captureOutput ? pipeFds[1] : devNull, 1);
        ::dup2(devNull, 2);
        ::execve(program.c_str(), args.data(), envs.data());
        ::_exit(127);
    }
    const int spawnError = pid_ < 0 ? errno : 0;
    if (devNull >= 0) ::close(devNull);
    if (captureOutput) {
        ::close(pipeFds[1]);
        output_ = pipeFds[0];
    }
    if (pid_ < 0) {
        if (output_ >= 0) ::close(output_);
        throw std::runtime_error("cannot start " + argv[0] + ": " + std::strerror(spawnError));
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

bool processEnded(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return true;
    const auto close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z';
}

}  // namespace qb::x11test
