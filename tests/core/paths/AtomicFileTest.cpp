#include "core/paths/AtomicFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qb {
namespace {

namespace fs = std::filesystem;

class AtomicFileTest : public testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/qb-atomic-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root_ = pattern;
    }
    void TearDown() override { fs::remove_all(root_); }

    std::string path(const std::string& name) const { return (root_ / name).string(); }

    static std::string read(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    static mode_t modeOf(const std::string& file) {
        struct stat info {};
        EXPECT_EQ(::stat(file.c_str(), &info), 0) << file;
        return info.st_mode & 07777;
    }

    static std::vector<std::string> entries(const fs::path& folder) {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path root_;
};

TEST_F(AtomicFileTest, SetsOrKeepsPermissionBits) {
    struct Case {
        std::optional<mode_t> existing;
        std::uint16_t requested;
        mode_t expected;
    };
    const std::vector<Case> cases = {
        {std::nullopt, 0644, 0644},
        {std::nullopt, 0755, 0755},
        {std::nullopt, 0600, 0600},
        {0600, 0644, 0600},  // a tightened data file stays tight
        {0640, 0644, 0640},
        {0755, 0644, 0755},  // a replaced file keeps its own bits
        {0644, 0755, 0755},  // a script becomes executable over an old non-executable copy
        {0600, 0755, 0711},
    };
    for (const auto& [existing, requested, expected] : cases) {
        const std::string file = path("file");
        fs::remove(file);
        if (existing) {
            std::ofstream(file) << "old";
            ::chmod(file.c_str(), *existing);
        }
        AtomicFile::write("new content\n", file, requested);
        EXPECT_EQ(read(file), "new content\n");
        EXPECT_EQ(modeOf(file), expected) << std::oct << "existing " << existing.value_or(0) << " requested "
                                          << requested;
        EXPECT_EQ(entries(root_), std::vector<std::string>{"file"});
    }
}

TEST_F(AtomicFileTest, CreatesMissingFoldersAndWritesBytesExactly) {
    const std::string file = path("a/b c/d/config.toml");
    const std::string bytes("x\0y\xFF\r\n", 6);
    AtomicFile::write(bytes, file, 0644);
    EXPECT_EQ(read(file), bytes);
    EXPECT_EQ(entries(root_ / "a/b c/d"), std::vector<std::string>{"config.toml"});

    const std::vector<std::uint8_t> data{1, 2, 3};
    AtomicFile::write(std::span<const std::uint8_t>(data), file, 0644);
    EXPECT_EQ(read(file), "\x01\x02\x03");

    AtomicFile::write("", file, 0644);
    EXPECT_EQ(read(file), "");
}

TEST_F(AtomicFileTest, ReplacesInOneStepSoOpenReadersKeepTheOldVersion) {
    const std::string file = path("config.toml");
    AtomicFile::write("old", file, 0644);
    const int reader = ::open(file.c_str(), O_RDONLY);
    ASSERT_GE(reader, 0);

    AtomicFile::write("new and longer", file, 0644);

    // Truncating and rewriting in place would show the new bytes through the old handle.
    char buffer[32] = {};
    const ssize_t got = ::read(reader, buffer, sizeof buffer);
    ::close(reader);
    EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(got)), "old");
    EXPECT_EQ(read(file), "new and longer");
}

TEST_F(AtomicFileTest, FailureThrowsAndLeavesNoTemporaryFile) {
    // A folder where the file should be: the final rename fails after the data was written.
    fs::create_directories(root_ / "target" / "inside");
    try {
        AtomicFile::write("data", path("target"), 0644);
        ADD_FAILURE() << "writing over a folder succeeded";
    } catch (const fs::filesystem_error& error) {
        EXPECT_EQ(error.path1(), path("target"));
        EXPECT_NE(error.code().value(), 0);
    }
    EXPECT_EQ(entries(root_), std::vector<std::string>{"target"});
    EXPECT_EQ(entries(root_ / "target"), std::vector<std::string>{"inside"});

    // A file where a folder should be: the folder cannot be made, nothing is written.
    std::ofstream(path("plain")) << "keep";
    EXPECT_THROW(AtomicFile::write("data", path("plain/sub/file"), 0644), fs::filesystem_error);
    EXPECT_EQ(read(path("plain")), "keep");
    EXPECT_EQ(entries(root_), (std::vector<std::string>{"plain", "target"}));
}

}  // namespace
}  // namespace qb
