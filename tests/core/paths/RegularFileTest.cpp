// Reading small files: exact bytes, the size cap, and what is refused without blocking.
#include "core/paths/RegularFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

#include <sys/stat.h>
#include <unistd.h>

namespace qb {
namespace {

namespace fs = std::filesystem;

class RegularFileTest : public testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/qb-regular-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root_ = pattern;
    }
    void TearDown() override { fs::remove_all(root_); }

    std::string path(const std::string& name) const { return (root_ / name).string(); }

    std::string write(const std::string& name, const std::string& bytes) const {
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before the caller reads it. Binary mode keeps the bytes as given.
        std::ofstream(path(name), std::ios::binary) << bytes;
        return path(name);
    }

    fs::path root_;
};

TEST_F(RegularFileTest, ReadsTheExactBytesUpToTheCap) {
    // The length is passed because the text holds a NUL; taken as a plain C string it would end
    // after "a".
    const std::string bytes("a\0b\r\n\xFF", 6);
    // Starts out set, so the check below shows that a successful read clears it.
    std::error_code error = std::make_error_code(std::errc::io_error);
    EXPECT_EQ(RegularFile::read(write("f", bytes), error, 6), bytes);
    EXPECT_FALSE(error);
    // An empty file gives an empty string, which is distinct from the nullopt of a refusal.
    EXPECT_EQ(RegularFile::read(write("empty", "")), std::string());

    // The 6-byte file against a cap of 5 is refused outright, not cut to its first 5 bytes.
    EXPECT_EQ(RegularFile::read(path("f"), error, 5), std::nullopt);
    EXPECT_EQ(error, std::errc::file_too_large);
}

TEST_F(RegularFileTest, RefusesWhatIsNotARegularFileWithItsReason) {
    write("file", "x");
    ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);  // no writer: a blocking open would hang
    fs::create_directory(path("folder"));
    // The second target continues below a regular file as if that were a folder, which has a
    // reason of its own, apart from a missing file.
    const std::pair<std::string, std::errc> cases[] = {
        {path("missing"), std::errc::no_such_file_or_directory},
        {path("file") + "/below", std::errc::not_a_directory},
        {path("folder"), std::errc::is_a_directory},
        {path("fifo"), std::errc::invalid_argument},
    };
    for (const auto& [target, reason] : cases) {
        std::error_code error;
        EXPECT_EQ(RegularFile::read(target, error), std::nullopt) << target;
        EXPECT_EQ(error, reason) << target;
    }
}

}  // namespace
}  // namespace qb
