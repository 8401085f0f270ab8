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

    fs::path root_;
    std::string path_;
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

TEST_F(SettledFileTest, AFailedFirstReadIsTheAnswerAtOnceAndAFileRemovedMidSaveSettlesAsGone) {
    EXPECT_EQ(read({}), std::nullopt);
    EXPECT_EQ(error_, std::errc::no_such_file_or_directory);
    EXPECT_EQ(pauses_, 0u);

    save("");
    SettledFile::Pace pace;
    pace.now = [this] { return now_; };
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
