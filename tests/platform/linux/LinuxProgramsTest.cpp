// Program starts on Linux without an X server: $PATH lookups, desktop-entry command lines,
// starts from an argument vector and how the programs started ended.
#include <gmock/gmock.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <utility>
#include <vector>

#include "platform/linux/LinuxPrograms.h"
#include "support/MachineDeadline.h"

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

// Each start told a startup id gets one of its own, in place of any this process inherited,
// with a random part no other program can foresee.
TEST_F(LinuxProgramsTest, EachStartToldAStartupIdGetsItsOwn) {
    ::setenv("DESKTOP_STARTUP_ID", "launcher-1_TIME5", 1);
    LinuxPrograms programs(apps);
    const std::string prefix = "quillbay-" + std::to_string(::getpid()) + "-";
    std::vector<std::string> randomParts;
    for (const std::string& counted : {prefix + "1-", prefix + "2-"}) {
        const auto started = programs.spawnWithStartupId({"sleep", "30"});
        ASSERT_TRUE(started);
        const std::string expected = started->startupId;
        ASSERT_TRUE(expected.starts_with(counted)) << expected;
        const std::string random = expected.substr(counted.size());
        EXPECT_EQ(random.size(), 16u) << expected;
        EXPECT_EQ(random.find_first_not_of("0123456789abcdef"), std::string::npos) << expected;
        randomParts.push_back(random);
        // The child's environment shows once its program has started.
        std::vector<std::string> ids;
        bool read = false;
        for (int attempt = 0; attempt < 500 && !read; ++attempt) {
            std::ifstream environ("/proc/" + std::to_string(started->pid) + "/environ", std::ios::binary);
            for (std::string entry; std::getline(environ, entry, '\0');) {
                read = true;
                if (entry.starts_with("DESKTOP_STARTUP_ID=")) ids.push_back(entry);
            }
            if (!read) ::poll(nullptr, 0, 10);
        }
        EXPECT_THAT(ids, ::testing::ElementsAre("DESKTOP_STARTUP_ID=" + expected));
        ::kill(started->pid, SIGTERM);
    }
    ::unsetenv("DESKTOP_STARTUP_ID");
    EXPECT_NE(randomParts.front(), randomParts.back());
    EXPECT_FALSE(programs.spawnWithStartupId({root + "/no-such-program"}));
}

// How a started program ended, by its status or the signal that ended it, once it has; a
// program still running, or one this process did not start, has not ended as far as it knows.
TEST_F(LinuxProgramsTest, TellsHowAStartedProgramEnded) {
    LinuxPrograms programs(apps);
    const auto endOf = [&](std::int32_t pid) {
        qb::test::MachineDeadline deadline(10000);
        while (!programs.ended(pid) && !deadline.expired()) ::poll(nullptr, 0, 10);
        return programs.ended(pid);
    };
    using End = port::ProgramPort::ProcessEnd;
    const std::vector<std::pair<std::vector<std::string>, End>> cases = {
        {{"true"}, {false, 0}},
        {{"sh", "-c", "exit 3"}, {false, 3}},
        {{"sh", "-c", "kill -9 $$"}, {true, 9}},
    };
    for (const auto& [argv, end] : cases) {
        const auto pid = programs.spawn(argv);
        ASSERT_TRUE(pid);
        EXPECT_EQ(endOf(*pid), end) << argv.back();
    }

    const auto running = programs.spawnWithStartupId({"sleep", "30"});
    ASSERT_TRUE(running);
    EXPECT_EQ(programs.ended(running->pid), std::nullopt);
    ::kill(running->pid, SIGTERM);
    EXPECT_EQ(endOf(running->pid), (End{true, SIGTERM}));
    EXPECT_EQ(programs.ended(::getpid()), std::nullopt);
}

}  // namespace
}  // namespace qb::linux_desktop
