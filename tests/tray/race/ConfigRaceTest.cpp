// The in-place race on config.toml, black-box: another program keeps saving the file in place
// (InPlaceWriter) while `quillbay hotkey set` runs again and again, in direct mode and through
// the running tray app. Every line the file held before must still be there: a read between the
// other program's truncate and its write is never taken for an empty file. (A read of the tool
// meets the file empty about once in twelve, so most runs of a reader without the wait lose
// the file's lines.)
#include <gtest/gtest.h>
#include <poll.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string_view>

#include "AppProcess.h"
#include "EditorLoop.h"
#include "InPlaceWriter.h"
#include "X11TestServer.h"
#include "cli/ToolRun.h"
#include "support/MachineDeadline.h"

namespace qb::test {
namespace {

namespace fs = std::filesystem;

// Setup complete, so the app opens no window of its own.
constexpr std::string_view seeded =
    "# mine\n"
    "version = 1\n"
    "\n"
    "[general]\n"
    "check_for_updates = false\n"
    "onboarding_complete = true\n"
    "\n"
    "[hotkeys]\n"
    "\"ctrl+opt+e\" = \"com.example.editor\"\n";

bool waitUntil(const std::function<bool()>& condition, int timeoutMs) {
    qb::test::MachineDeadline deadline(timeoutMs);
    while (!condition()) {
        if (deadline.expired()) return false;
        ::poll(nullptr, 0, 20);
    }
    return true;
}

class ConfigRaceTest : public testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/qbrace-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        home_ = pattern;
        fs::create_directories(home_ / ".config/quillbay");
        fs::create_directories(home_ / "run");
        fs::permissions(home_ / "run", fs::perms::owner_all);
        std::ofstream(configPath(), std::ios::binary) << seeded;
    }
    void TearDown() override {
        app_.reset();
        std::error_code ignored;
        fs::remove_all(home_, ignored);
    }

    std::string configPath() const { return (home_ / ".config/quillbay/config.toml").string(); }
    std::string configText() const {
        std::ifstream in(configPath(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::vector<std::string> environment() const {
        std::vector<std::string> list = tray::test::AppProcess::environmentIn(home_.string(), "/usr/bin:/bin");
        if (!display_.empty()) list.push_back("DISPLAY=" + display_);
        return list;
    }
    ToolResult quillbay(const std::vector<std::string>& arguments) const {
        ToolOptions options;
        options.environment = environment();
        return runTool(QB_CLI_PROGRAM, arguments, options);
    }

    // The race itself, with one command for each key. A command may fail only by saying that
    // the file kept changing (honest, and nothing is lost); a lost line fails the test.
    void race(std::string_view keys) {
        const std::string changing = " kept changing while Quillbay was ";
        InPlaceWriter writer(configPath());
        for (const char key : keys) {
            const ToolResult result =
                quillbay({"hotkey", "set", std::string("ctrl+shift+cmd+") + key, std::string("com.example.w") + key});
            if (result.exitCode == 0) continue;
            EXPECT_EQ(result.exitCode, 2) << result.stderr;
            EXPECT_TRUE(result.stderr == "config.toml" + changing + "saving it. Try again.\n" ||
                        result.stderr == configPath() + changing + "reading it. Try again.\n")
                << result.stderr;
        }
        const std::size_t rounds = writer.stop();
        const std::string text = configText();
        EXPECT_EQ(text.rfind(seeded, 0), 0u) << "after " << rounds << " saves in place:\n" << text;
    }

    // vim saving the file as a user's vim does with backupcopy=no: the file is renamed to its
    // backup, then the new one is written; for a moment there is no config.toml at all.
    EditorLoop vimSavingByRenaming(std::size_t rounds) const {
        return EditorLoop(
            [path = configPath()](std::size_t) {
                (void)runTool("/usr/bin/vim", {"-u", "NONE", "-i", "NONE", "-N", "-n", "-es",
                                               "+set writebackup backupcopy=no backupskip=", "+w!", "+q", path},
                              ToolOptions{});
            },
            rounds);
    }

    void startApp() {
        auto* server = x11test::X11TestServer::shared();
        if (!server) GTEST_SKIP() << "X11 test server unavailable: " << x11test::X11TestServer::whyUnavailable();
        display_ = server->display();
        app_ = std::make_unique<tray::test::AppProcess>(QB_MENU_PROGRAM, environment(), (home_ / "app.log").string());
        ASSERT_TRUE(waitUntil([&] { return !app_->running() || quillbay({"ping"}).stdout == "ok\n"; }, 30000) &&
                    app_->running());
    }

    fs::path home_;
    std::string display_;
    std::unique_ptr<tray::test::AppProcess> app_;
};

TEST_F(ConfigRaceTest, DirectModeLosesNoLineOfAFileSavedInPlaceBesideIt) { race("abcdefghijklmnopqrst"); }

TEST_F(ConfigRaceTest, TheAppLosesNoLineOfAFileSavedInPlaceBesideIt) {
    ASSERT_NO_FATAL_FAILURE(startApp());
    if (!app_) return;
    // The app reads mostly right after the watch told it of a finished write, so it meets the
    // file empty less often than the tool does: more commands.
    race("abcdefghijklmnopqrstuvwxyz0123456789");
    EXPECT_TRUE(app_->running());
}

// The moment without a file, while vim saves by renaming, is no "no file yet": the tool never
// writes the default text over the user's file.
TEST_F(ConfigRaceTest, DirectModeLosesNoLineOfAFileSavedByRenamingBesideIt) {
    for (int trial = 0; trial < 3; ++trial) {
        SCOPED_TRACE(trial);
        std::ofstream(configPath(), std::ios::binary | std::ios::trunc) << seeded;
        EditorLoop vim = vimSavingByRenaming(100);
        for (const char key : std::string_view("abcdefghijklmnopqrst")) {
            const ToolResult result =
                quillbay({"hotkey", "set", std::string("ctrl+shift+cmd+") + key, std::string("com.example.v") + key});
            EXPECT_TRUE(result.exitCode == 0 || result.exitCode == 2) << result.stderr;
        }
        const std::size_t rounds = vim.stop();
        const std::string text = configText();
        EXPECT_EQ(text.rfind(seeded, 0), 0u) << "after " << rounds << " saves by renaming:\n" << text;
    }
}

// Lines another program appends while commands go through the app are not written over: the
// app replaces the file only while it still holds what the app read.
TEST_F(ConfigRaceTest, TheAppKeepsLinesAppendedWhileItSaves) {
    ASSERT_NO_FATAL_FAILURE(startApp());
    if (!app_) return;
    std::size_t appended = 0;
    {
        EditorLoop appender(
            [path = configPath()](std::size_t round) {
                (void)runTool("/bin/sh", {"-c", "printf '# appended %s\\n' \"$1\" >>\"$2\"", "sh",
                                          std::to_string(round), path},
                              ToolOptions{});
            },
            300);
        for (const char key : std::string_view("abcdefghijklmnopqrstuvwxyz012345")) {
            if (appender.done()) break;
            const ToolResult result =
                quillbay({"hotkey", "set", std::string("ctrl+shift+cmd+") + key, std::string("com.example.a") + key});
            EXPECT_TRUE(result.exitCode == 0 || result.exitCode == 2) << result.stderr;
        }
        appended = appender.stop();
    }
    const std::string text = configText();
    std::size_t lost = 0;
    for (std::size_t round = 0; round < appended; ++round) {
        if (text.find("# appended " + std::to_string(round) + "\n") == std::string::npos) ++lost;
    }
    // Between the last look at the file and the rename that replaces it there is no lock
    // another program heeds: one line in a few hundred may still fall into that instant.
    EXPECT_LE(lost, 1u) << "of " << appended << " appended lines:\n" << text;
    EXPECT_EQ(text.rfind(seeded, 0), 0u) << text;
    EXPECT_TRUE(app_->running());
}

}  // namespace
}  // namespace qb::test
