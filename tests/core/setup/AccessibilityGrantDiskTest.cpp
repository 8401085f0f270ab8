/*
 * Checks the small text file that records a build, by real reads and writes in a temporary folder.
 * Loading trims the content and answers with no value for whatever is not a usable build, while
 * saving writes the build and one line feed, so the two round-trip.
 */
#include "core/setup/AccessibilityGrantDisk.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/paths/QuillbayPaths.h"

namespace qb {
namespace {

namespace fs = std::filesystem;

class AccessibilityGrantDiskTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep tests that run at the same time out of each
        // other's folders.
        root = fs::temp_directory_path() / ("qb-grant-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an aborted run with the same process id may have left.
        fs::remove_all(root);
        fs::create_directories(root);
    }
    void TearDown() override { fs::remove_all(root); }

    std::string write(const std::string& bytes) {
        const fs::path file = root / "accessibility-grant.txt";
        // The temporary stream is closed at the end of this statement, so the bytes are on file
        // before the path is handed to load.
        std::ofstream(file, std::ios::binary) << bytes;
        return file.string();
    }

    static std::string read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream buffer;
        buffer << in.rdbuf();
        return buffer.str();
    }

    fs::path root;
};

TEST_F(AccessibilityGrantDiskTest, LoadTrimsAndTreatsBadContentAsNoBuild) {
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
        {"1.0.2\n", "1.0.2"},
        {"  1.0.2\n\n\n", "1.0.2"},
        {"\t1.0 2\r\n", "1.0 2"},
        {"\xC2\xA0" "7\xE2\x80\xA8", "7"},  // Unicode blanks and line separators trim too
        {"", std::nullopt},
        {" \n\t\n", std::nullopt},
        {"1.0\xFF", std::nullopt},  // not UTF-8
    };
    for (const auto& [bytes, expected] : cases) {
        EXPECT_EQ(AccessibilityGrantDisk::load(write(bytes)), expected) << bytes;
    }
    EXPECT_EQ(AccessibilityGrantDisk::load((root / "missing.txt").string()), std::nullopt);
    // A path that names a directory gives no value, just like the missing file above.
    EXPECT_EQ(AccessibilityGrantDisk::load(root.string()), std::nullopt);
}

TEST_F(AccessibilityGrantDiskTest, SaveWritesBuildAndLineFeedWithMode0644) {
    const std::string path = QuillbayPaths::accessibilityGrantFile(UserFolders(root.string()));
    AccessibilityGrantDisk::save("1.0.2", path);
    EXPECT_EQ(read(path), "1.0.2\n");
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // The mask drops the file type bits, leaving only the permissions to compare.
    EXPECT_EQ(info.st_mode & 0777, 0644u);
    // A second save replaces the content; appending would leave both builds in the file.
    AccessibilityGrantDisk::save("1.0.3", path);
    EXPECT_EQ(read(path), "1.0.3\n");
    EXPECT_EQ(AccessibilityGrantDisk::load(path), "1.0.3");
}

}  // namespace
}  // namespace qb
