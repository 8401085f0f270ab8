// config.toml's write lock held by another program while the app runs, end to end: a real
// flock(1) holds `.config.toml.lock`, and the built tool asks the running app. The app waits
// for the lock off its main thread, answers a write in time with the held-lock failure, and
// never applies that write later.
#include <atomic>
#include <future>
#include <thread>

#include "ChildProcess.h"
#include "TrayAppFixture.h"
#include "core/config/ConfigLockAttempt.h"

namespace qb::tray::test {
namespace {

class ConfigLockTest : public TrayAppFixture {};

TEST_F(ConfigLockTest, AWriteBehindAHeldLockIsRefusedInTimeWhilePingsAnswer) {
    writeFile(home_ / ".local/share/applications/qb-edit.desktop",
              "[Desktop Entry]\nType=Application\nName=Qb Edit\nExec=true\n");
    AppProcess& app = startApp();
    const std::string before = readFile(configPath());
    const std::string lock = (home_ / ".config/quillbay/.config.toml.lock").string();
    // A program that keeps running while it holds the lock (its own time grows), so a writer
    // that waits for it sees progress and would wait on for up to a minute.
    auto holder = std::make_unique<x11test::ChildProcess>(
        std::vector<std::string>{"flock", "--no-fork", lock, "sh", "-c", "while :; do sleep 0.01; done"},
        std::vector<std::string>{});
    ASSERT_TRUE(poll([&] { return !ConfigLockAttempt::tryNow(configPath().string()); })) << "flock never took the lock";

    // The write runs beside the pings; its result is kept where the test still reads it.
    auto written = std::make_shared<std::promise<qb::test::ToolResult>>();
    std::future<qb::test::ToolResult> writeDone = written->get_future();
    std::jthread writer([this, written] {
        written->set_value(quillbay({"--timeout", "5", "hotkey", "set", "ctrl+opt+shift+k", "qb-edit"}));
    });
    int pings = 0;
    while (writeDone.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
        const auto ping = quillbay({"ping"});
        EXPECT_EQ(ping.stdout, "ok\n") << ping.stderr;
        if (ping.exitCode != 0) break;
        ++pings;
    }
    const qb::test::ToolResult write = writeDone.get();
    EXPECT_GE(pings, 1);
    EXPECT_EQ(write.exitCode, 2) << write.stdout << write.stderr;
    EXPECT_EQ(write.stderr, "Could not write " + configPath().string() + " because another program kept it locked.\n");
    // Reading needs no lock.
    EXPECT_EQ(quillbay({"config", "show"}).stdout, before);

    // Let go: a later write goes through, and the refused one never lands, before it or after.
    holder.reset();
    auto later = quillbay({"hotkey", "set", "ctrl+opt+shift+j", "qb-edit"});
    EXPECT_EQ(later.exitCode, 0) << later.stderr << appLog();
    const std::string after = readFile(configPath());
    EXPECT_NE(after.find("\"ctrl+opt+shift+j\""), std::string::npos) << after;
    EXPECT_EQ(after.find("\"ctrl+opt+shift+k\""), std::string::npos) << after;
    EXPECT_EQ(quillbay({"ping"}).stdout, "ok\n");
    EXPECT_EQ(readFile(configPath()), after);

    EXPECT_EQ(terminate(app), std::optional<int>(0)) << appLog();
    EXPECT_EQ(sanitizerReports(), "");
}

}  // namespace
}  // namespace qb::tray::test
