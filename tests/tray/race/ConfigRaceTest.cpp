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
#include "InPlaceWriter.h"
#include "X11TestServer.h"
#include "cli/ToolRun.h"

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
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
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

    fs::path home_;
    std::string display_;
    std::unique_ptr<tray::test::AppProcess> app_;
};

TEST_F(ConfigRaceTest, DirectModeLosesNoLineOfAFileSavedInPlaceBesideIt) { race("abcdefghijklmnopqrst"); }

TEST_F(ConfigRaceTest, TheAppLosesNoLineOfAFileSavedInPlaceBesideIt) {
    auto* server = x11test::X11TestServer::shared();
    if (!server) GTEST_SKIP() << "X11 test server unavailable: " << x11test::X11TestServer::whyUnavailable();
    display_ = server->display();
    app_ = std::make_unique<tray::test::AppProcess>(QB_MENU_PROGRAM, environment(), (home_ / "app.log").string());
    ASSERT_TRUE(waitUntil([&] { return !app_->running() || quillbay({"ping"}).stdout == "ok\n"; }, 30000) &&
                app_->running());
    // The app reads mostly right after the watch told it of a finished write, so it meets the
    // file empty less often than the tool does: more commands.
    race("abcdefghijklmnopqrstuvwxyz0123456789");
    EXPECT_TRUE(app_->running());
}

}  // namespace
}  // namespace qb::test
