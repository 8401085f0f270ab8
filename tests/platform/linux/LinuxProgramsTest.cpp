// Program starts on Linux without an X server: $PATH lookups, desktop-entry command lines
// and starts from an argument vector.
#include <gmock/gmock.h>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/linux/LinuxPrograms.h"

namespace qb::linux_desktop {
namespace {

namespace fs = std::filesystem;

class LinuxProgramsTest : public ::testing::Test {
protected:
    LinuxProgramsTest() {
        char pattern[] = "/tmp/qb-programs-XXXXXX";
        if (::mkdtemp(pattern)) root = pattern;
        if (const char* path = std::getenv("PATH")) oldPath = path;
    }
    ~LinuxProgramsTest() override {
        ::setenv("PATH", oldPath.c_str(), 1);
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
    void put(const std::string& path, const std::string& text, fs::perms perms) {
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path) << text;
        fs::permissions(path, perms);
    }

    std::string root;
    std::string oldPath;
    AppCatalogue apps{{}};
};

TEST_F(LinuxProgramsTest, FindsExecutablesOnThePathOnly) {
    put(root + "/a/term", "", fs::perms(0644));  // not executable
    put(root + "/b/term", "#!/bin/sh\n", fs::perms(0755));
    fs::create_directories(root + "/c/folder");
    ::setenv("PATH", ("relative:" + root + "/a:" + root + "/b:" + root + "/c").c_str(), 1);
    LinuxPrograms programs(apps);
    EXPECT_EQ(programs.findProgram("term"), root + "/b/term");
    EXPECT_EQ(programs.findProgram("folder"), std::nullopt);
    EXPECT_EQ(programs.findProgram(root + "/b/term"), std::nullopt);  // a path is no name
    EXPECT_EQ(programs.findProgram(""), std::nullopt);
}

TEST_F(LinuxProgramsTest, DesktopEntriesGiveTheirCommandLines) {
    put(root + "/data/applications/org.example.Term.desktop",
        "[Desktop Entry]\nType=Application\nName=Term\nExec=\"/opt/term/bin/term\" --new-window %U\n",
        fs::perms(0644));
    apps.setFolders({root + "/data/applications"});
    LinuxPrograms programs(apps);
    EXPECT_EQ(programs.desktopEntryCommand("org.example.Term"),
              (std::vector<std::string>{"/opt/term/bin/term", "--new-window"}));
    EXPECT_EQ(programs.desktopEntryCommand("org.example.Missing"), std::nullopt);
}

TEST_F(LinuxProgramsTest, StartsFromAnArgumentVector) {
    // The child copies a file into a FIFO whose name a shell would split; reading the FIFO waits
    // for the child without sleeping.
    put(root + "/source", "it ran", fs::perms(0644));
    const std::string fifo = root + "/out; rm -rf x";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);

    LinuxPrograms programs(apps);
    ASSERT_TRUE(programs.spawn({"cp", root + "/source", fifo}));
    pollfd ready{reader, POLLIN, 0};
    ASSERT_EQ(::poll(&ready, 1, 10000), 1);
    char text[16] = {};
    EXPECT_EQ(::read(reader, text, sizeof text - 1), 6);
    EXPECT_STREQ(text, "it ran");
    ::close(reader);

    EXPECT_FALSE(programs.spawn({root + "/no-such-program"}));
    EXPECT_FALSE(programs.spawn({}));
}

}  // namespace
}  // namespace qb::linux_desktop
