// The quit request to a running web host; see WebHostQuit.h. The host's lock tells whether it
// runs: a lock this process can take is held by nobody.
#include "ipc/WebHostQuit.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>

#include "core/web/WebHostSocket.h"
#include "core/paths/FileLocks.h"
#include "ipc/UnixSocket.h"

namespace qb::WebHostQuit {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// How long a process sent SIGKILL is given to end, at least.
constexpr milliseconds killGrace{300};

// Whether nobody holds the lock on the open lock file; the lock taken to learn it is given back.
bool lockIsFree(int fd) {
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) return false;
    ::flock(fd, LOCK_UN);
    return true;
}

// Waits until the lock is free or `until` has come; whether it is free.
bool freedBy(int fd, Clock::time_point until) {
    while (!lockIsFree(fd)) {
        const auto left = std::chrono::duration_cast<milliseconds>(until - Clock::now()).count();
        if (left <= 0) return false;
        ::poll(nullptr, 0, static_cast<int>(std::min<long long>(left, 20)));
    }
    return true;
}

// Sends the quit line to the host's socket, waiting at most `patience` to connect and write.
// The process that listens there, when the line went and it is this user's; none otherwise
// (`sent` tells whether the line went).
std::optional<pid_t> sendQuit(const std::string& path, milliseconds patience, bool& sent) {
    sent = false;
    sockaddr_un address{};
    if (path.empty() || path.size() >= sizeof address.sun_path || path.find('\0') != std::string::npos) {
        return std::nullopt;
    }
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.data(), path.size());
    UnixSocket::Descriptor socket;
    try {
        socket = UnixSocket::openStream();
    } catch (const std::exception&) {
        return std::nullopt;
    }
    // Bounds the connect too: a host that is stopped and whose queue is full never accepts.
    const auto ms = std::max<long long>(1, patience.count());
    const timeval wait{static_cast<time_t>(ms / 1000), static_cast<suseconds_t>((ms % 1000) * 1000)};
    ::setsockopt(socket.get(), SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size() + 1);
    if (::connect(socket.get(), reinterpret_cast<const sockaddr*>(&address), length) != 0) return std::nullopt;
    const std::string_view line = WebHostSocket::quitRequest;
    sent = ::send(socket.get(), line.data(), line.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(line.size());
    return UnixSocket::peerProcessOfSameUser(socket.get());
}

// The system calls themselves: the C library's declarations of them cannot be linked from C++
// on every system this builds on.
int openProcess(pid_t pid) { return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)); }
bool signalProcess(int process, int number) { return ::syscall(SYS_pidfd_send_signal, process, number, nullptr, 0) == 0; }

// Whether the process runs as this process's effective user, by the "Uid:" line of its status
// (real, effective, saved, file system); its /proc folder can belong to root whatever it runs as.
bool runsAsThisUser(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (!line.starts_with("Uid:")) continue;
        std::istringstream ids(line.substr(4));
        uid_t real = 0, effective = 0;
        return static_cast<bool>(ids >> real >> effective) && effective == ::geteuid();
    }
    return false;
}

// Whether the process `pid` runs `program`: its executable is that file, or was until the file
// was replaced or removed (the system then adds " (deleted)" to its name). Only tells of the
// process the caller pinned when that process is found alive after this.
bool runsProgram(pid_t pid, const std::string& program) {
    if (program.empty()) return false;
    std::error_code error;
    // The system names the executable by its path with every link resolved.
    const std::string expected = std::filesystem::weakly_canonical(program, error).string();
    if (error) return false;
    char name[PATH_MAX];
    const ssize_t length = ::readlink(("/proc/" + std::to_string(pid) + "/exe").c_str(), name, sizeof name);
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof name) return false;
    const std::string_view executable(name, static_cast<std::size_t>(length));
    return executable == expected || executable == expected + " (deleted)";
}

// Waits until no other quit of the data folder runs (the folder's own lock, held for the
// whole quit), until `until` at most: the open folder holding the turn; none when `until` came
// first. A folder that cannot be opened or locked has no turns to wait for (an invalid
// descriptor).
std::optional<UnixSocket::Descriptor> takeTurn(const std::string& dataFolder, Clock::time_point until) {
    UnixSocket::Descriptor folder(::open(dataFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.valid()) return UnixSocket::Descriptor();
    while (::flock(folder.get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK && errno != EINTR) return UnixSocket::Descriptor();
        const auto left = std::chrono::duration_cast<milliseconds>(until - Clock::now()).count();
        if (left <= 0) return std::nullopt;
        ::poll(nullptr, 0, static_cast<int>(std::min<long long>(left, 20)));
    }
    return folder;
}

// The process to end for the lock file `lock`: the socket's peer when it holds the lock, else
// the one process of this user holding it; none when neither can be told.
std::optional<pid_t> holderToEnd(const struct stat& lock, std::optional<pid_t> peer) {
    const std::vector<pid_t> holders = FileLocks::holdersOf(lock);
    const pid_t self = ::getpid();
    // The listener's own lock ties it to the web app, even among several holders of the inode
    // (a file system that lists another device than it gives the file); its user is known
    // from the socket.
    if (peer && *peer != self && std::find(holders.begin(), holders.end(), *peer) != holders.end()) return peer;
    if (holders.size() != 1) return std::nullopt;  // none, or more than one: none is sure
    const pid_t chosen = holders.front();
    if (chosen == self || !runsAsThisUser(chosen)) return std::nullopt;
    return chosen;
}

// Ends the host holding `lockFd`, a process running `program`: SIGTERM, then SIGKILL at
// `killAt`; true once the lock is free by `deadline` or the SIGKILL went, `signalled` once a
// signal went, and `another` when the holder runs another program (it is left alone). The
// process is pinned (pidfd), then checked to hold the lock and to run the program, and found
// alive after: a number reused by another process meanwhile is never signalled, nor read.
bool end(int lockFd, const std::string& program, std::optional<pid_t> peer, Clock::time_point killAt,
         Clock::time_point deadline, bool& signalled, bool& another) {
    signalled = false;
    another = false;
    struct stat lock {};
    if (::fstat(lockFd, &lock) != 0) return false;
    const std::optional<pid_t> pid = holderToEnd(lock, peer);
    if (!pid) return false;
    const int raw = openProcess(*pid);
    if (raw < 0) return false;
    const UnixSocket::Descriptor process(raw);
    if (holderToEnd(lock, peer) != pid) return false;
    const bool host = runsProgram(*pid, program);
    if (!signalProcess(process.get(), 0)) return false;  // gone: what was read may be another's
    if (!host) {
        another = true;
        return false;
    }
    signalled = signalProcess(process.get(), SIGTERM);
    if (freedBy(lockFd, killAt)) return signalled;
    if (!signalProcess(process.get(), SIGKILL)) return freedBy(lockFd, deadline);
    signalled = true;
    // A killed process lets go of its files within moments, even when the time is up; it is
    // ended even when a busy machine takes longer to tear it down.
    (void)freedBy(lockFd, std::max(deadline, Clock::now() + killGrace));
    return true;
}

}  // namespace

milliseconds endingTime(milliseconds limit) { return std::min(milliseconds(500), limit / 4); }

milliseconds limitWithin(double timeoutSeconds) {
    if (!std::isfinite(timeoutSeconds) || timeoutSeconds <= 0) return milliseconds(0);
    const double seconds = std::max(timeoutSeconds - 1, timeoutSeconds / 2);
    return milliseconds(static_cast<long long>(std::min(seconds, 86400.0) * 1000));
}

HostQuitOutcome quit(const WebAppHost& host, const std::string& privateFolder, milliseconds limit) {
    const Clock::time_point deadline = Clock::now() + limit;
    const std::string& dataFolder = host.dataFolder;
    const std::string lockPath = WebHostSocket::lockPath(dataFolder);
    const int fd = ::open(lockPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return HostQuitOutcome::notRunning;  // the web app never ran here
    const UnixSocket::Descriptor lock(fd);
    if (lockIsFree(fd)) return HostQuitOutcome::notRunning;
    // Another remove of the web app may have asked already, and the host be on its way out:
    // ending it now would cut short its writing what it keeps.
    const auto turn = takeTurn(dataFolder, deadline);
    if (!turn) return lockIsFree(fd) ? HostQuitOutcome::notRunning : HostQuitOutcome::stillRunning;
    if (lockIsFree(fd)) return HostQuitOutcome::notRunning;

    const milliseconds ending = endingTime(limit);
    std::optional<pid_t> peer;
    bool asked = false;
    if (const auto socketPath = WebHostSocket::path(dataFolder, privateFolder)) {
        peer = sendQuit(*socketPath, std::min(milliseconds(1000), std::max(milliseconds(1), limit / 4)), asked);
    }
    // The host closes its window, lets the engine write what it keeps, and ends. One that was
    // not reached is not waited for: nothing asked it to.
    if (asked && freedBy(fd, deadline - ending)) return HostQuitOutcome::quit;
    bool signalled = false;
    bool another = false;
    if (end(fd, host.program, peer, deadline - ending / 2, deadline, signalled, another) || lockIsFree(fd)) {
        return signalled ? HostQuitOutcome::ended : HostQuitOutcome::quit;
    }
    return another ? HostQuitOutcome::heldByAnother : HostQuitOutcome::stillRunning;
}

std::function<HostQuitOutcome(const WebAppHost&)> forCommand(std::string privateFolder, milliseconds limit,
                                                              std::map<std::string, HostQuitOutcome> known) {
    auto outcomes = std::make_shared<std::map<std::string, HostQuitOutcome>>(std::move(known));
    return [outcomes, privateFolder = std::move(privateFolder), limit](const WebAppHost& host) {
        if (const auto found = outcomes->find(host.dataFolder); found != outcomes->end()) return found->second;
        const HostQuitOutcome outcome = quit(host, privateFolder, limit);
        outcomes->emplace(host.dataFolder, outcome);
        return outcome;
    };
}

}  // namespace qb::WebHostQuit
