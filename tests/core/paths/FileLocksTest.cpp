// Reading /proc/locks: which lines are locks held, and which of them are a given file's.
#include "core/paths/FileLocks.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace qb {
namespace {

TEST(FileLocksTest, ReadsTheFlocksHeldAndNothingElse) {
    const std::string text =
        "1: FLOCK  ADVISORY  WRITE 9003 fe:00:10953137 0 EOF\n"
        "2: POSIX  ADVISORY  WRITE 3868 fe:00:404740 0 EOF\n"    // another kind of lock
        "3: FLOCK  ADVISORY  READ 41 00:1c:945 0 EOF\n"
        "3: -> FLOCK  ADVISORY  WRITE 42 00:1c:945 0 EOF\n"      // waiting for it, not holding
        "4: OFDLCK ADVISORY  READ -1 fe:00:11 0 EOF\n"
        "5: FLOCK  ADVISORY  WRITE x fe:00:12 0 EOF\n"           // does not read
        "6: FLOCK  ADVISORY  WRITE 7 103:0a:99 0 EOF";           // no line end at the end
    EXPECT_EQ(FileLocks::parse(text), (std::vector<FileLocks::Held>{{9003, 0xfe, 0, 10953137},
                                                                    {41, 0, 0x1c, 945},
                                                                    {7, 0x103, 0x0a, 99}}));
    EXPECT_TRUE(FileLocks::parse("").empty());
}

TEST(FileLocksTest, AFilesHoldersAreFoundByDeviceAndInodeElseByInodeAlone) {
    const std::vector<FileLocks::Held> held = FileLocks::parse(
        "1: FLOCK  ADVISORY  WRITE 100 fe:00:500 0 EOF\n"
        "2: FLOCK  ADVISORY  WRITE 200 fe:01:500 0 EOF\n"
        "3: FLOCK  ADVISORY  READ  300 00:2f:257 0 EOF\n"     // a btrfs file system lists its own device,
        "4: FLOCK  ADVISORY  READ  301 00:2f:257 0 EOF\n"     // not the subvolume's that stat() gives
        "5: FLOCK  ADVISORY  READ  300 00:2f:257 0 EOF\n"
        "6: FLOCK  ADVISORY  WRITE 400 103:0a:99 0 EOF\n");
    const struct {
        unsigned major, minor;
        unsigned long inode;
        std::vector<pid_t> holders;
    } cases[] = {
        {0xfe, 0x00, 500, {100}},       // the same inode on another device is another file
        {0xfe, 0x01, 500, {200}},
        {0x103, 0x0a, 99, {400}},
        {0x00, 0x31, 257, {300, 301}},  // no lock listed on the device: by the inode, each holder once
        {0x00, 0x31, 500, {100, 200}},
        {0xfe, 0x00, 501, {}},
    };
    for (const auto& example : cases) {
        struct stat file {};
        file.st_dev = ::makedev(example.major, example.minor);
        file.st_ino = example.inode;
        EXPECT_EQ(FileLocks::holdersOf(file, held), example.holders)
            << std::hex << example.major << ":" << example.minor << ":" << std::dec << example.inode;
    }
    struct stat nothing {};
    nothing.st_ino = 500;
    EXPECT_TRUE(FileLocks::holdersOf(nothing, {}).empty());
}

TEST(FileLocksTest, AFileLockedHereIsHeldByThisProcess) {
    char pattern[] = "/tmp/qb-filelocks-XXXXXX";
    const int fd = ::mkstemp(pattern);
    ASSERT_GE(fd, 0);
    ::unlink(pattern);
    struct stat file {};
    ASSERT_EQ(::fstat(fd, &file), 0);
    EXPECT_TRUE(FileLocks::holdersOf(file).empty());
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    EXPECT_EQ(FileLocks::holdersOf(file), std::vector<pid_t>{::getpid()});
    ::close(fd);
    EXPECT_TRUE(FileLocks::holdersOf(file).empty());
}

}  // namespace
}  // namespace qb
