// The desktop's settings programs (gsettings, xfconf-query) as stand-ins that never finish, early
// on PATH: the app answers while it reads them, ends each one (with whatever it started) at the
// reading's deadline, and doctor answers, naming the program that did not.
#include "TrayAppFixture.h"
#include "support/NotedProcesses.h"

namespace qb::tray::test {
namespace {

class SettingsProgramsTest : public TrayAppFixture {
protected:
    fs::path pids() const { return home_ / "stand-in.pids"; }

    // The stand-in's processes that still run (a zombie has ended); none before it ran.
    std::vector<std::string> standInsRunning() const { return qb::test::notedStillRunning(pids().string()); }
    // The stand-in ran `times` times, and every process it made has ended.
    bool standInsEnded(std::size_t times) const {
        return poll(
            [&] {
                std::ifstream in(pids());
                std::size_t started = 0;
                for (std::string line; std::getline(in, line);) started += line.starts_with("started");
                return started >= times && standInsRunning().empty();
            },
            60000);
    }
};

TEST_F(SettingsProgramsTest, ASettingsProgramThatNeverFinishesIsEndedAndNamedByDoctor) {
    struct Case {
        const char* program;
        const char* desktop;
        const char* what;
        std::string body;
    };
    const Case cases[] = {
        {"gsettings", "GNOME", "closes its output and runs on", "exec 1>&- 2>&-\nexec sleep 300\n"},
        {"gsettings", "GNOME", "holds its output open with a child", "sleep 300 &\necho $! >>\"$PIDS\"\nexec sleep 300\n"},
        {"xfconf-query", "XFCE", "closes its output and runs on", "exec 1>&- 2>&-\nexec sleep 300\n"},
        {"xfconf-query", "XFCE", "holds its output open with a child", "sleep 300 &\necho $! >>\"$PIDS\"\nexec sleep 300\n"},
    };
    const fs::path bin = home_ / "bin";
    fs::create_directories(bin);
    const char* path = std::getenv("PATH");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.program) + " " + c.what);
        fs::remove_all(bin);
        fs::create_directories(bin);
        fs::remove(pids());
        writeFile(bin / c.program,
                  "#!/bin/sh\nPIDS='" + pids().string() + "'\necho started >>\"$PIDS\"\necho $$ >>\"$PIDS\"\n" + c.body);
        fs::permissions(bin / c.program, fs::perms::owner_all);
        extraEnvironment_ = {"PATH=" + bin.string() + ":" + (path ? path : "/usr/bin:/bin"),
                             std::string("XDG_CURRENT_DESKTOP=") + c.desktop};

        AppProcess& app = startApp();
        ASSERT_TRUE(app.running()) << appLog();
        EXPECT_TRUE(standInsEnded(1)) << ::testing::PrintToString(standInsRunning());

        const auto doctor = quillbay({"doctor"});
        EXPECT_EQ(doctor.exitCode, 0) << doctor.stdout << doctor.stderr;
        EXPECT_NE((doctor.stdout + doctor.stderr)
                      .find("\n[warn] hotkey: " + std::string(c.program) +
                            " did not answer in time, so Quillbay cannot tell which chords your desktop's own "
                            "keybinding settings use.\n"),
                  std::string::npos)
            << doctor.stdout << doctor.stderr;
        // doctor's own reading ends the same way.
        EXPECT_TRUE(standInsEnded(2)) << ::testing::PrintToString(standInsRunning());
        EXPECT_EQ(quillbay({"ping"}).stdout, "ok\n");
        EXPECT_EQ(terminate(app), 0) << appLog();
        EXPECT_EQ(sanitizerReports(), "");
        apps_.clear();
    }
}

}  // namespace
}  // namespace qb::tray::test
