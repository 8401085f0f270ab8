// The settling read against scripted saves: what each pause of the reader lets another program
// do to the file, and what the reader answers and after how many pauses.
#include "core/paths/SettledFile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace qb {
namespace {

namespace fs = std::filesystem;

// A step another program takes while the reader pauses: write the file, or leave it alone.
struct Step {
    std::optional<std::string> bytes;  // none: the file is not touched
};

class SettledFileTest : public testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/qb-settled-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root_ = pattern;
        path_ = (root_ / "config.toml").string();
    }
    void TearDown() override { fs::remove_all(root_); }

    // Rewrites the file in place, as an editor does, with a modification time of its own: two
    // saves within one tick of the file system's clock must still look different.
    void save(const std::string& bytes) {
        std::ofstream(path_, std::ios::binary | std::ios::trunc) << bytes;
        ++saves_;
        const timespec when{1'700'000'000 + saves_, 0};
        const timespec times[2] = {when, when};
        ASSERT_EQ(::utimensat(AT_FDCWD, path_.c_str(), times, 0), 0);
    }

    // Reads with a pace whose pauses run `steps` in turn (then leave the file alone).
    std::optional<std::string> read(const std::vector<Step>& steps) {
        SettledFile::Pace pace;
        pace.interval = 0.25;  // exact in binary, so the limit is met exactly
        pace.now = [this] { return now_; };
        pace.wallNow = wallNow();
        pace.pause = [this, &steps](double seconds) {
            now_ += seconds;
            if (pauses_ < steps.size() && steps[pauses_].bytes) save(*steps[pauses_].bytes);
            ++pauses_;
        };
        const SettledFile::Read found = SettledFile::read(path_, pace, [](std::string_view text) {
            return !text.empty() && !text.starts_with("half");
        });
        error_ = found.error;
        unsettled_ = found.unsettled;
        return found.bytes;
    }

    // The real clock, moved on by `later_` seconds: files and folders changed a moment ago look
    // as old as that.
    std::function<double()> wallNow() const {
        return [later = later_] {
            timespec now{};
            ::clock_gettime(CLOCK_REALTIME, &now);
            return static_cast<double>(now.tv_sec) + now.tv_nsec / 1e9 + later;
        };
    }

    fs::path root_;
    std::string path_;
    double later_ = 0;
    double now_ = 100;
    std::size_t pauses_ = 0;
    int saves_ = 0;
    std::error_code error_;
    bool unsettled_ = false;
};

TEST_F(SettledFileTest, WaitsOutASaveInPlaceAndTakesOnlyAFileThatStaysEmptyAsEmpty) {
    const struct {
        const char* name;
        std::string first;
        std::vector<Step> steps;
        std::string answer;
        std::size_t pauses;
    } cases[] = {
        {"whole at once", "version = 1\n", {}, "version = 1\n", 0},
        {"empty, then written", "", {{"version = 1\n"}}, "version = 1\n", 1},
        {"half, then the rest", "half", {{"half"}, {"version = 1\n"}}, "version = 1\n", 2},
        // However long the writer is held up between its truncate and its write.
        {"empty, then written late", "", {{std::nullopt}, {std::nullopt}, {"version = 1\n"}}, "version = 1\n", 3},
        {"empty, and stays so", "", {}, "", 4},
        {"half, and stays so", "half", {{"half, written again"}, {std::nullopt}}, "half, written again", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pauses_ = 0;
        save(c.first);
        EXPECT_EQ(read(c.steps), c.answer);
        EXPECT_EQ(pauses_, c.pauses);
        EXPECT_FALSE(unsettled_);
    }
}

TEST_F(SettledFileTest, AFileThatNeverSettlesIsUnsettledWhenTheLimitPasses) {
    save("");
    std::vector<Step> steps;
    for (int i = 0; i < 100; ++i) steps.push_back({i % 2 ? "half" : ""});
    EXPECT_EQ(read(steps), "half");  // what the fourth pause left
    EXPECT_TRUE(unsettled_);
    EXPECT_EQ(pauses_, 4u);
    EXPECT_DOUBLE_EQ(now_, 101);
}

// A file that has not changed for longer than the whole wait has settled, whatever it holds:
// a long-empty file reads at once instead of costing every reader the whole second.
TEST_F(SettledFileTest, AFileUnchangedForTheWholeWaitIsTheAnswerAtOnce) {
    later_ = 2;
    for (const std::string& bytes : {std::string(), std::string("half")}) {
        SCOPED_TRACE(bytes);
        pauses_ = 0;
        save(bytes);
        EXPECT_EQ(read({}), bytes);
        EXPECT_EQ(pauses_, 0u);
        EXPECT_FALSE(unsettled_);
    }
}

// A missing file is "no file yet" at once only in a folder that has been quiet for the whole
// wait: an editor saving by renaming moves the file away before it writes the new one.
TEST_F(SettledFileTest, AMissingFileInABusyFolderIsLookedForUntilTheFolderIsQuiet) {
    const struct {
        const char* name;
        double later;                // how old the folder's last change looks
        std::vector<Step> steps;     // what each pause lets the editor do
        std::optional<std::string> answer;
        std::size_t pauses;
    } cases[] = {
        {"quiet folder", 2, {{"version = 1\n"}}, std::nullopt, 0},
        {"renamed away, then written", 0, {{std::nullopt}, {"version = 1\n"}}, "version = 1\n", 2},
        {"renamed away, then written in two goes", 0, {{"half"}, {"version = 1\n"}}, "version = 1\n", 2},
        {"removed for good", 0, {}, std::nullopt, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(path_);
        pauses_ = 0;
        later_ = c.later;
        EXPECT_EQ(read(c.steps), c.answer);
        EXPECT_EQ(pauses_, c.pauses);
        if (!c.answer) {
            EXPECT_EQ(error_, std::errc::no_such_file_or_directory);
        }
        EXPECT_FALSE(unsettled_);
    }

    // A folder whose last change was the making of the lock file beside the file: no save.
    fs::remove(path_);
    std::ofstream(root_ / ".config.toml.lock") << "";
    SettledFile::Pace pace;
    pace.interval = 0.25;
    pace.now = [this] { return now_; };
    pace.pause = [this](double seconds) {
        now_ += seconds;
        ++pauses_;
    };
    pauses_ = 0;
    const auto usable = [](std::string_view text) { return !text.empty(); };
    EXPECT_EQ(SettledFile::read(path_, pace, usable, ".config.toml.lock").bytes, std::nullopt);
    EXPECT_EQ(pauses_, 0u);
    EXPECT_EQ(SettledFile::read(path_, pace, usable).bytes, std::nullopt);
    EXPECT_EQ(pauses_, 4u);
}

TEST_F(SettledFileTest, AFailedFirstReadIsTheAnswerAtOnceAndAFileRemovedMidSaveSettlesAsGone) {
    later_ = 2;
    EXPECT_EQ(read({}), std::nullopt);
    EXPECT_EQ(error_, std::errc::no_such_file_or_directory);
    EXPECT_EQ(pauses_, 0u);

    later_ = 0;
    save("");
    SettledFile::Pace pace;
    pace.now = [this] { return now_; };
    pace.wallNow = wallNow();
    pace.pause = [this](double seconds) {
        now_ += seconds;
        ++pauses_;
        fs::remove(path_);
    };
    const SettledFile::Read found = SettledFile::read(path_, pace, [](std::string_view text) { return !text.empty(); });
    EXPECT_EQ(found.bytes, std::nullopt);
    EXPECT_EQ(found.error, std::errc::no_such_file_or_directory);
    EXPECT_FALSE(found.unsettled);
    EXPECT_EQ(pauses_, 2u);
}

}  // namespace
}  // namespace qb
