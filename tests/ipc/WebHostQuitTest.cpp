// Ending a web host that does not quit when `app remove` asks it to: stand-in hosts (small
// Python programs that hold the web app's lock and listen on its socket but never answer; the
// host program they stand for is Python's) are ended with SIGTERM, or SIGKILL when they ignore
// it; a process that cannot be tied to this user's web app, one that runs another program than
// the host, or this process itself, is never signalled; and a second quit waits for the first.
#include "ipc/WebHostQuit.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <filesystem>
#include <fstream>
#include <optional>

#include "IPCTestSupport.h"
#include "core/web/WebHostSocket.h"
#include "support/OtherUser.h"

extern char** environ;

namespace qb {
namespace {

using std::chrono::milliseconds;

// What the stand-in hosts run.
const std::string python = "/usr/bin/python3";

// Whether the file is there within a while.
bool appears(const std::string& path) {
    for (int i = 0; i < 6000; ++i) {
        if (std::filesystem::exists(path)) return true;
        ::usleep(10000);
    }
    return false;
}

// Whether some process holds the lock of the web app in `folder`.
bool lockHeld(const std::string& folder) {
    const UnixSocket::Descriptor probe(::open(WebHostSocket::lockPath(folder).c_str(), O_RDONLY | O_CLOEXEC));
    if (::flock(probe.get(), LOCK_EX | LOCK_NB) != 0) return true;
    ::flock(probe.get(), LOCK_UN);
    return false;
}

// A stand-in host: holds the lock of `folder`, listens on its socket unless `listens` is false,
// never accepts; notes "ready" once it is so. With `lingers`, a child of its keeps the lock's
// file open for 5 s after it started, as a process slow to be torn down keeps its lock. With a
// `release` FIFO it takes the quit request, notes "asked", and leaves (status 0) once the FIFO
// has been opened for writing and closed: a host on its way out, writing what it keeps.
class StandInHost {
public:
    StandInHost(const std::string& folder, bool listens, bool ignoresTerm, bool lingers = false,
                const std::string& release = "")
        : ready_(folder + "/ready") {
        const std::string script =
            "import fcntl, os, signal, socket, sys, time\n"
            "if sys.argv[4] == '1': signal.signal(signal.SIGTERM, signal.SIG_IGN)\n"
            "fd = os.open(sys.argv[1], os.O_RDWR | os.O_CREAT, 0o600)\n"
            "fcntl.flock(fd, fcntl.LOCK_EX)\n"
            "if sys.argv[5] == '1' and os.fork() == 0:\n"
            "    os.closerange(0, 3)\n"
            "    time.sleep(5)\n"
            "    os._exit(0)\n"
            "if sys.argv[2]:\n"
            "    s = socket.socket(socket.AF_UNIX)\n"
            "    s.bind(sys.argv[2])\n"
            "    s.listen(8)\n"
            "open(sys.argv[3], 'w').close()\n"
            "if sys.argv[6]:\n"
            "    c, _ = s.accept()\n"
            "    c.recv(64)\n"
            "    open(sys.argv[3] + '.asked', 'w').close()\n"
            "    open(sys.argv[6]).read()\n"
            "    sys.exit(0)\n"
            "while True: time.sleep(60)\n";
        const std::string socket = listens ? *WebHostSocket::path(folder, "") : std::string();
        std::vector<std::string> arguments{"/usr/bin/python3", "-c", script, WebHostSocket::lockPath(folder),
                                           socket, ready_, ignoresTerm ? "1" : "0", lingers ? "1" : "0", release};
        std::vector<char*> argv;
        for (std::string& argument : arguments) argv.push_back(argument.data());
        argv.push_back(nullptr);
        if (::posix_spawn(&pid_, argv[0], nullptr, nullptr, argv.data(), environ) != 0) pid_ = -1;
    }
    ~StandInHost() {
        if (pid_ > 0 && !status_) {
            ::kill(pid_, SIGKILL);
            (void)endedBy();
        }
    }

    bool ready() const { return appears(ready_); }
    bool asked() const { return appears(ready_ + ".asked"); }
    bool running() {
        int raw = 0;
        if (!status_ && ::waitpid(pid_, &raw, WNOHANG) == pid_) status_ = raw;
        return !status_;
    }
    // The signal that ended it (waiting for its end), or 0.
    int endedBy() {
        int raw = 0;
        if (!status_ && ::waitpid(pid_, &raw, 0) == pid_) status_ = raw;
        return status_ && WIFSIGNALED(*status_) ? WTERMSIG(*status_) : 0;
    }
    // Its exit status once it has ended (waiting for its end); -1 when a signal ended it.
    int exitStatus() {
        (void)endedBy();
        return status_ && WIFEXITED(*status_) ? WEXITSTATUS(*status_) : -1;
    }

private:
    std::string ready_;
    pid_t pid_ = -1;
    std::optional<int> status_;
};

TEST(WebHostQuitTest, AHostThatDoesNotQuitIsEnded) {
    const struct {
        const char* what;
        bool listens, ignoresTerm, lingers;
        int signal;
    } cases[] = {
        {"takes the request and never answers", true, false, false, SIGTERM},
        {"ignores SIGTERM too", true, true, false, SIGKILL},
        {"cannot be reached: the lock tells who it is", false, false, false, SIGTERM},
        {"killed, and its lock let go of only later", true, true, true, SIGKILL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempFolder temp;
        StandInHost host(temp.path(), c.listens, c.ignoresTerm, c.lingers);
        ASSERT_TRUE(host.ready());
        EXPECT_EQ(WebHostQuit::quit({temp.path(), python}, "", milliseconds(2000)), HostQuitOutcome::ended);
        EXPECT_EQ(host.endedBy(), c.signal);
        if (!c.lingers) {
            EXPECT_EQ(WebHostQuit::quit({temp.path(), python}, "", milliseconds(0)), HostQuitOutcome::notRunning);
        }
    }
}

// This process holding the lock and listening (as a host under test would) is asked, but never
// signalled; neither is another user's process holding the lock, which cannot be this user's
// web app.
TEST(WebHostQuitTest, OnlyAHostOfThisUserOtherThanThisProcessIsEverEnded) {
    test::TempFolder temp;
    {
        const int lock = ::open(WebHostSocket::lockPath(temp.path()).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_EQ(::flock(lock, LOCK_EX | LOCK_NB), 0);
        const UnixSocket::Descriptor held(lock);
        const UnixSocket::Descriptor listening = test::listenAt(*WebHostSocket::path(temp.path(), ""));
        ASSERT_TRUE(listening.valid());
        EXPECT_EQ(WebHostQuit::quit({temp.path(), python}, "", milliseconds(400)), HostQuitOutcome::stillRunning);
    }

    std::string why;
    const test::OtherUser* other = test::OtherUser::get(why);
    if (other == nullptr) GTEST_SKIP() << why;
    std::filesystem::permissions(temp.path(), std::filesystem::perms(0777));
    std::filesystem::remove(WebHostSocket::lockPath(temp.path()));
    const test::OtherUser::HeldLock theirs(*other, WebHostSocket::lockPath(temp.path()));
    ASSERT_TRUE(theirs.held());
    EXPECT_EQ(WebHostQuit::quit({temp.path(), python}, "", milliseconds(400)), HostQuitOutcome::stillRunning);
    const UnixSocket::Descriptor probe(::open(WebHostSocket::lockPath(temp.path()).c_str(), O_RDONLY | O_CLOEXEC));
    EXPECT_NE(::flock(probe.get(), LOCK_EX | LOCK_NB), 0) << "their process still holds it";
}

// A process holding the lock that does not run the web app's host program is never signalled,
// though it is this user's and the lock's one holder: a program of the user's holding the lock
// (flock(1), whose child keeps it too), or a stand-in listening on the web app's socket when the
// host program is another (here the bundle's, which does not exist).
TEST(WebHostQuitTest, AHolderThatDoesNotRunTheHostProgramIsLeftAlone) {
    {
        test::TempFolder temp;
        const std::string lock = WebHostSocket::lockPath(temp.path());
        posix_spawnattr_t attributes;
        ::posix_spawnattr_init(&attributes);
        ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);  // a group of its own, ended whole
        std::vector<std::string> arguments{"/usr/bin/flock", lock, "/bin/sleep", "300"};
        std::vector<char*> argv;
        for (std::string& argument : arguments) argv.push_back(argument.data());
        argv.push_back(nullptr);
        // flock and its sleep, ended together when the test is done.
        struct Group {
            pid_t pid = -1;
            ~Group() {
                if (pid <= 0) return;
                ::kill(-pid, SIGKILL);
                ::waitpid(pid, nullptr, 0);
            }
        } holder;
        ASSERT_EQ(::posix_spawn(&holder.pid, argv[0], nullptr, &attributes, argv.data(), environ), 0);
        ::posix_spawnattr_destroy(&attributes);
        for (int i = 0; i < 6000 && !(std::filesystem::exists(lock) && lockHeld(temp.path())); ++i) ::usleep(10000);
        ASSERT_TRUE(lockHeld(temp.path()));

        EXPECT_EQ(WebHostQuit::quit({temp.path(), python}, "", milliseconds(400)), HostQuitOutcome::heldByAnother);
        EXPECT_EQ(::waitpid(holder.pid, nullptr, WNOHANG), 0) << "flock still runs";
        EXPECT_TRUE(lockHeld(temp.path()));
    }
    for (const std::string bundle : {"/Alpha.app", ""}) {
        SCOPED_TRACE(bundle);
        test::TempFolder temp;
        StandInHost host(temp.path(), true, false);
        ASSERT_TRUE(host.ready());
        const std::string program = bundle.empty() ? "" : temp.path() + bundle + "/Contents/MacOS/QuillbayWebHost";
        EXPECT_EQ(WebHostQuit::quit({temp.path(), program}, "", milliseconds(400)), HostQuitOutcome::heldByAnother);
        EXPECT_TRUE(host.running());
    }
}

// Two removes at once: the second waits while the first has asked the host to quit and the host
// is on its way out, and never signals it; the first hears it quit.
TEST(WebHostQuitTest, ASecondQuitWaitsForTheFirst) {
    test::TempFolder temp;
    const std::string release = temp / "release";
    ASSERT_EQ(::mkfifo(release.c_str(), 0600), 0);
    StandInHost host(temp.path(), true, false, false, release);
    ASSERT_TRUE(host.ready());
    auto first = std::async(std::launch::async, [folder = temp.path()] {
        return WebHostQuit::quit({folder, python}, "", milliseconds(60000));
    });
    ASSERT_TRUE(host.asked());

    EXPECT_EQ(WebHostQuit::quit({temp.path(), python}, "", milliseconds(400)), HostQuitOutcome::stillRunning);
    EXPECT_TRUE(host.running());

    UnixSocket::Descriptor writer(::open(release.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
    EXPECT_TRUE(writer.valid()) << "the host waits to be let go";
    writer = UnixSocket::Descriptor();
    EXPECT_EQ(first.get(), HostQuitOutcome::quit);
    EXPECT_EQ(host.exitStatus(), 0);
}

TEST(WebHostQuitTest, TheTimeGivenLeavesRoomForTheAnswer) {
    const std::pair<double, long long> cases[] = {{5, 4000}, {10, 9000}, {1.5, 750}, {0.2, 100}, {0, 0}, {-1, 0}};
    for (const auto& [timeout, limit] : cases) EXPECT_EQ(WebHostQuit::limitWithin(timeout), milliseconds(limit)) << timeout;
    EXPECT_EQ(WebHostQuit::endingTime(milliseconds(4000)), milliseconds(500));
    EXPECT_EQ(WebHostQuit::endingTime(milliseconds(1000)), milliseconds(250));
}

}  // namespace
}  // namespace qb
