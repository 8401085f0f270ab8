// The folder watch on real inotify: a write, an editor's replace and a removal of the entry are
// reported; a folder that is deleted or moved away and made again (with its parents) is watched
// again, so the edits after it are reported too. Every change below is queued by the kernel
// before the loop runs, so one drain takes all of its events.
#include "platform/qt/QtFileWatch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <stdlib.h>

#include "platform/qt/EventLoopWait.h"
#include "platform/qt/QtMainLoop.h"

namespace qb::qt {
namespace {

namespace fs = std::filesystem;
using test::waitUntil;

class QtFileWatchTest : public testing::Test {
protected:
    QtFileWatchTest() {
        char pattern[] = "/tmp/qb-filewatch-XXXXXX";
        EXPECT_NE(::mkdtemp(pattern), nullptr);
        base = pattern;
        folder = base / "config" / "quillbay";
        fs::create_directories(folder);
    }
    ~QtFileWatchTest() override {
        std::error_code ignored;
        fs::remove_all(base, ignored);
    }

    void write(const fs::path& path, const char* text) { std::ofstream(path) << text; }
    // Waits for a call after `before`.
    bool calledAfter(int before) { return waitUntil([&] { return calls > before; }); }

    fs::path base, folder;
    int calls = 0;
    QtMainLoop loop;
    QtFileWatch watches{loop};
};

TEST_F(QtFileWatchTest, ReportsWritesReplacesAndRemovalsOfTheEntry) {
    auto watch = watches.watchEntry(folder.string(), "config.toml", [&] { ++calls; });
    ASSERT_NE(watch, nullptr);

    write(folder / "config.toml", "a = 1\n");
    ASSERT_TRUE(calledAfter(0));
    int seen = calls;
    write(folder / ".config.toml.swp", "a = 2\n");
    fs::rename(folder / ".config.toml.swp", folder / "config.toml");
    ASSERT_TRUE(calledAfter(seen));
    seen = calls;
    fs::remove(folder / "config.toml");
    ASSERT_TRUE(calledAfter(seen));

    EXPECT_EQ(watches.watchEntry((base / "missing").string(), "config.toml", [] {}), nullptr);
}

TEST_F(QtFileWatchTest, AFolderDeletedAndMadeAgainIsWatchedAgain) {
    auto watch = watches.watchEntry(folder.string(), "config.toml", [&] { ++calls; });
    ASSERT_NE(watch, nullptr);
    write(folder / "config.toml", "a = 1\n");
    ASSERT_TRUE(calledAfter(0));

    struct Case {
        const char* what;
        fs::path removed;  // removed with everything in it, then made again down to the folder
    };
    const Case cases[] = {{"the folder", folder}, {"its parent too", base / "config"}, {"the folder again", folder}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int seen = calls;
        fs::remove_all(c.removed);
        ASSERT_TRUE(calledAfter(seen));  // the entry went with it
        seen = calls;
        fs::create_directories(folder);
        write(folder / "config.toml", "a = 2\n");
        ASSERT_TRUE(calledAfter(seen));
        // Settled on the new folder: each later edit is reported.
        seen = calls;
        write(folder / "config.toml", "a = 3\n");
        ASSERT_TRUE(calledAfter(seen));
    }

    // A folder moved away: the watch stays with the path, not with the moved folder.
    int seen = calls;
    fs::rename(folder, base / "moved");
    ASSERT_TRUE(calledAfter(seen));
    seen = calls;
    fs::create_directories(folder);
    write(folder / "config.toml", "a = 5\n");
    ASSERT_TRUE(calledAfter(seen));
}

}  // namespace
}  // namespace qb::qt
