// The app's edits of config.toml taking turns with its lock, on the simulated main loop, workers
// and clock, against a real lock file: an edit never waits on the main thread, edits run in the
// order they were asked for, and one refused (at its deadline, or when the holder keeps the
// lock) never runs later.
#include "app/ConfigWriteQueue.h"

#include <gmock/gmock.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/config/ConfigLockAttempt.h"
#include "core/config/ConfigWriteLock.h"
#include "platform/sim/SimFixture.h"

namespace qb::test {
namespace {

class ConfigWriteQueueTest : public sim::SimFixture {
protected:
    static std::string madeFolder() {
        char pattern[] = "/tmp/qb-queue-XXXXXX";
        return ::mkdtemp(pattern) ? pattern : "";
    }
    ~ConfigWriteQueueTest() override {
        queue.reset();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    // Queues an edit that records `name` when it runs, and "<name> refused: <message>" when not.
    void edit(const std::string& name, std::optional<double> deadline = std::nullopt) {
        queue->run([log = log, name] { log->push_back(name); },
                   [log = log, name](const std::string& message) { log->push_back(name + " refused: " + message); },
                   deadline);
    }

    std::string folder = madeFolder();
    std::string config = folder + "/config.toml";
    std::unique_ptr<ConfigWriteQueue> queue =
        std::make_unique<ConfigWriteQueue>(desktop.mainLoop, desktop.workers, desktop.clock, config);
    // Shared with the edits, which the queue may keep past any one step of a test.
    std::shared_ptr<std::vector<std::string>> log = std::make_shared<std::vector<std::string>>();
};

TEST_F(ConfigWriteQueueTest, AFreeLockRunsTheEditAtOnceAndAnEditWithinItRunsInline) {
    queue->run(
        [&] {
            EXPECT_TRUE(queue->holding());
            EXPECT_FALSE(ConfigLockAttempt::tryNow(config));  // held for the edit's whole run
            edit("inner");
            log->push_back("outer");
        },
        [](const std::string&) { ADD_FAILURE() << "refused"; });
    EXPECT_EQ(*log, (std::vector<std::string>{"inner", "outer"}));
    EXPECT_FALSE(queue->holding());
    EXPECT_TRUE(ConfigLockAttempt::tryNow(config));
}

TEST_F(ConfigWriteQueueTest, EditsWaitOffTheMainThreadAndRunInOrderOnceTheLockIsFree) {
    const std::string kept = ConfigWriteLock::keptLocked(config).message;
    std::optional<ConfigWriteLock> held = ConfigLockAttempt::tryNow(config);
    ASSERT_TRUE(held);
    edit("first");
    edit("in time", desktop.clock.now() + 1);
    edit("late", desktop.clock.now() + 0.5);
    edit("last");
    EXPECT_TRUE(log->empty());
    EXPECT_EQ(queue->waiting(), 4u);

    // The late one is answered at its deadline, while the others wait on.
    desktop.advance(0.6);
    EXPECT_EQ(*log, std::vector<std::string>{"late refused: " + kept});

    held.reset();
    desktop.advance(0.05);
    EXPECT_EQ(*log, (std::vector<std::string>{"late refused: " + kept, "first", "in time", "last"}));
    EXPECT_EQ(queue->waiting(), 0u);
    EXPECT_TRUE(ConfigLockAttempt::tryNow(config));  // let go once they ran
    desktop.advance(5);
    EXPECT_EQ(log->size(), 4u);
}

// A holder that stands still (this process's own lock shows no progress) is given up on after
// ConfigWriteLock's wait: every edit waiting then is refused, and none runs when it lets go.
TEST_F(ConfigWriteQueueTest, AKeptLockRefusesTheWaitingEditsForGood) {
    const std::string kept = ConfigWriteLock::keptLocked(config).message;
    std::optional<ConfigWriteLock> held = ConfigLockAttempt::tryNow(config);
    edit("a");
    desktop.advance(4);
    edit("b");
    desktop.advance(0.9);
    EXPECT_TRUE(log->empty());
    desktop.advance(0.2);
    EXPECT_EQ(*log, (std::vector<std::string>{"a refused: " + kept, "b refused: " + kept}));
    held.reset();
    desktop.advance(10);
    EXPECT_EQ(log->size(), 2u);

    // The queue goes on: the next edit takes the free lock.
    edit("c");
    EXPECT_EQ(log->back(), "c");
}

TEST_F(ConfigWriteQueueTest, ALockFileThatCannotBeMadeRefusesAtOnceAndEditsGoneWithTheQueueNeverRun) {
    std::filesystem::create_directory_symlink("/nonexistent", folder + "/.config.toml.lock");
    edit("unlockable");
    EXPECT_EQ(*log, std::vector<std::string>{"unlockable refused: Could not write " + config + "."});
    std::filesystem::remove(folder + "/.config.toml.lock");

    std::optional<ConfigWriteLock> held = ConfigLockAttempt::tryNow(config);
    edit("dropped");
    queue.reset();
    held.reset();
    desktop.advance(1);
    EXPECT_EQ(log->size(), 1u);
}

}  // namespace
}  // namespace qb::test
