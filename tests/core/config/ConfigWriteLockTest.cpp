// The write lock of config.toml: where its file lives, that a second writer waits for the first,
// and how a writer that waits too long or cannot lock at all fails.
#include "core/config/ConfigWriteLock.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "core/base/QuillbayError.h"

namespace qb {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

class ConfigWriteLockTest : public testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/qb-lock-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root_ = pattern;
    }
    void TearDown() override { fs::remove_all(root_); }

    std::string path(const std::string& name) const { return (root_ / name).string(); }

    // The error a lock of `config` ends with after `wait`, or nothing when it was taken.
    static std::optional<QuillbayError> failureOf(const std::string& config, milliseconds wait) {
        try {
            ConfigWriteLock lock(config, wait);
            return std::nullopt;
        } catch (const QuillbayError& error) {
            return error;
        }
    }

    // A child process that takes the lock of `config`, then does `hold` and exits; returns its
    // pid once it holds the lock.
    template <typename Hold>
    static pid_t holderProcess(const std::string& config, Hold hold) {
        int ready[2];
        if (::pipe(ready) != 0) return -1;
        const pid_t child = ::fork();
        if (child == 0) {
            const ConfigWriteLock lock(config);
            (void)!::write(ready[1], "x", 1);
            hold();
            ::_exit(0);
        }
        char byte = 0;
        (void)!::read(ready[0], &byte, 1);
        ::close(ready[0]);
        ::close(ready[1]);
        return child;
    }

    fs::path root_;
};

TEST_F(ConfigWriteLockTest, TheLockFileSitsBesideTheConfigAndStays) {
    EXPECT_EQ(ConfigWriteLock::lockPath("/home/ann/.config/quillbay/config.toml"),
              "/home/ann/.config/quillbay/.config.toml.lock");
    EXPECT_EQ(ConfigWriteLock::lockPath("mine.toml"), ".mine.toml.lock");

    const std::string config = path("new/folder/config.toml");
    { const ConfigWriteLock lock(config); }
    struct stat info {};
    ASSERT_EQ(::stat(path("new/folder/.config.toml.lock").c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    EXPECT_FALSE(fs::exists(config));
}

TEST_F(ConfigWriteLockTest, ASecondWriterWaitsUntilTheFirstIsDone) {
    const std::string config = path("config.toml");
    const std::string busy = "Could not write " + config + " because another program kept it locked.";
    std::optional<ConfigWriteLock> first(std::in_place, config);
    EXPECT_EQ(failureOf(config, milliseconds(30)), QuillbayError("config", busy, 2));
    EXPECT_EQ(failureOf(config, milliseconds(0)), QuillbayError("config", busy, 2));
    // Another file of the same folder has its own lock.
    EXPECT_EQ(failureOf(path("other.toml"), milliseconds(0)), std::nullopt);

    ConfigWriteLock moved = std::move(*first);
    first.reset();
    EXPECT_EQ(failureOf(config, milliseconds(0)), QuillbayError("config", busy, 2));
    { const ConfigWriteLock gone = std::move(moved); }
    EXPECT_EQ(failureOf(config, milliseconds(0)), std::nullopt);
}

// Under a heavy load a holder may need far longer than the wait; a writer gives up only on one
// that stands still.
TEST_F(ConfigWriteLockTest, AWriterWaitsForAHolderThatRunsAndGivesUpOnOneThatIsStopped) {
    const std::string config = path("config.toml");
    const milliseconds wait(300);

    const pid_t stopped = holderProcess(config, [] { ::raise(SIGSTOP); });
    ASSERT_GT(stopped, 0);
    EXPECT_EQ(failureOf(config, wait),
              QuillbayError("config", "Could not write " + config + " because another program kept it locked.", 2));
    ::kill(stopped, SIGKILL);
    ::waitpid(stopped, nullptr, 0);

    // Runs for four waits' time, then lets go.
    const pid_t running = holderProcess(config, [wait] {
        const auto end = std::chrono::steady_clock::now() + 4 * wait;
        volatile unsigned spin = 0;
        while (std::chrono::steady_clock::now() < end) spin = spin + 1;
    });
    ASSERT_GT(running, 0);
    EXPECT_EQ(failureOf(config, wait), std::nullopt);
    int status = 0;
    ASSERT_EQ(::waitpid(running, &status, 0), running);
    EXPECT_TRUE(WIFEXITED(status));
}

// A holder stuck in a loop keeps running but never lets go: the writer gives up at its limit,
// twelve waits from the start.
TEST_F(ConfigWriteLockTest, AWriterGivesUpOnAHolderThatRunsWithoutEnd) {
    const std::string config = path("config.toml");
    const pid_t spinning = holderProcess(config, [] {
        ::alarm(30);  // should the test not end it
        volatile unsigned spin = 0;
        for (;;) spin = spin + 1;
    });
    ASSERT_GT(spinning, 0);
    EXPECT_EQ(failureOf(config, milliseconds(100)),
              QuillbayError("config", "Could not write " + config + " because another program kept it locked.", 2));
    ::kill(spinning, SIGKILL);
    ::waitpid(spinning, nullptr, 0);
}

TEST_F(ConfigWriteLockTest, ALockThatCannotBeMadeIsAWriteFailure) {
    // A link planted at the lock's name, and a folder that is a file.
    fs::create_symlink(path("elsewhere"), path(".config.toml.lock"));
    std::ofstream(path("plain")) << "x";
    for (const std::string& config : {path("config.toml"), path("plain/config.toml")}) {
        EXPECT_EQ(failureOf(config, milliseconds(0)), QuillbayError("config", "Could not write " + config + ".", 2));
    }
    EXPECT_FALSE(fs::exists(path("elsewhere")));
}

}  // namespace
}  // namespace qb
