// Waiting for config.toml's lock a try at a time, on a clock the test moves: a try never blocks,
// gives the lock once it is free, and ends the wait with the held-lock sentence when its time
// is up.
#include "core/config/ConfigLockAttempt.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "core/base/QuillbayError.h"

namespace qb {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;
using Clock = ConfigLockAttempt::Clock;

class ConfigLockAttemptTest : public testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/qb-attempt-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root_ = pattern;
    }
    void TearDown() override { fs::remove_all(root_); }

    // The error the try at `now` ends with; nothing when it gave the lock or a pause.
    static std::optional<QuillbayError> failureAt(ConfigLockAttempt& attempt, Clock::time_point now) {
        try {
            (void)attempt.tryAt(now);
            return std::nullopt;
        } catch (const QuillbayError& error) {
            return error;
        }
    }

    fs::path root_;
};

TEST_F(ConfigLockAttemptTest, TriesPauseWhileTheLockIsHeldAndGiveUpWhenTheWaitIsOver) {
    const std::string config = (root_ / "config.toml").string();
    const QuillbayError kept("config", "Could not write " + config + " because another program kept it locked.", 2);
    const Clock::time_point start{};
    std::optional<ConfigWriteLock> held = ConfigLockAttempt::tryNow(config);
    ASSERT_TRUE(held);
    EXPECT_FALSE(ConfigLockAttempt::tryNow(config));

    // This process's own lock shows no progress: the wait ends 100 ms after it began.
    ConfigLockAttempt waiting(config, milliseconds(100), start);
    for (const int at : {0, 1, 40, 99}) {
        SCOPED_TRACE(at);
        const auto tried = waiting.tryAt(start + milliseconds(at));
        ASSERT_TRUE(std::holds_alternative<Clock::duration>(tried));
        EXPECT_GE(std::get<Clock::duration>(tried), LockWait::firstPause);
        EXPECT_LE(std::get<Clock::duration>(tried), LockWait::longestPause);
    }
    EXPECT_EQ(failureAt(waiting, start + milliseconds(100)), kept);
    // Used up: a later try fails rather than waiting on.
    EXPECT_TRUE(failureAt(waiting, start + milliseconds(101)));

    // Let go: the next try takes it, and holds it until the lock it gave goes.
    ConfigLockAttempt next(config, milliseconds(100), start);
    ASSERT_TRUE(std::holds_alternative<Clock::duration>(next.tryAt(start)));
    held.reset();
    auto taken = next.tryAt(start + milliseconds(5));
    ASSERT_TRUE(std::holds_alternative<ConfigWriteLock>(taken));
    EXPECT_FALSE(ConfigLockAttempt::tryNow(config));
    taken = Clock::duration{};
    EXPECT_TRUE(ConfigLockAttempt::tryNow(config));
}

}  // namespace
}  // namespace qb
