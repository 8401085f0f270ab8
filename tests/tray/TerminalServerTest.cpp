// A terminal program tiled where the terminal is a server: gnome-terminal, and xfce4-terminal and
// mate-terminal while the user's own terminal runs, show the window of a launch from their server
// process, not from the process the app started. The tile still finds that window (the launch's
// startup id is on it) and leaves the user's terminal where it is. Real terminals on a private
// session bus of the test's.
#include "SessionBus.h"
#include "TrayAppFixture.h"

namespace qb::tray::test {
namespace {

struct ServerTerminal {
    std::string name;
    std::string program;  // what must be installed
    std::string setting;  // terminal_bundle_id
    std::string wmClass;  // its windows' class
    // Debian's default terminal (x-terminal-emulator) is this wrapper: put first on PATH.
    std::string asDefault;
};

std::ostream& operator<<(std::ostream& out, const ServerTerminal& terminal) { return out << terminal.name; }

class TerminalServerTest : public TrayAppFixture, public ::testing::WithParamInterface<ServerTerminal> {
protected:
    void SetUp() override {
        if (!x11test::X11TestServer::installed(GetParam().program)) GTEST_SKIP() << GetParam().program << " is not installed";
        TrayAppFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        if (!GetParam().asDefault.empty()) {
            fs::create_directories(home_ / "bin");
            fs::create_symlink(GetParam().asDefault, home_ / "bin/x-terminal-emulator");
            const char* path = std::getenv("PATH");
            extraEnvironment_.push_back("PATH=" + (home_ / "bin").string() + ":" + (path ? path : "/usr/bin:/bin"));
        }
        // The terminals' servers are services of the bus: it starts them on the test's display.
        extraEnvironment_.push_back("NO_AT_BRIDGE=1");
        bus_ = std::make_unique<x11test::SessionBus>(home_.string(), environment());
        extraEnvironment_.push_back(bus_->environmentEntry());
    }
    void TearDown() override {
        apps_.clear();
        // The terminals' windows go with their servers: the user's terminal, and the services
        // of the bus, which end with it.
        userTerminal_.reset();
        for (xcb_window_t window : windowsOfClass(GetParam().wmClass)) {
            const auto read = x11::X11Window::read(connection(), window);
            if (read && read->pid) ::kill(*read->pid, SIGTERM);
        }
        bus_.reset();
        TrayAppFixture::TearDown();
    }

    // The user's own terminal, open before the launch: from then on it is the server that shows
    // every window of the terminal.
    xcb_window_t openUserTerminal() {
        userTerminal_ = std::make_unique<x11test::ChildProcess>(std::vector<std::string>{GetParam().program}, environment());
        std::vector<xcb_window_t> found;
        EXPECT_TRUE(waitUntil([&] { return (found = windowsOfClass(GetParam().wmClass)).size() == 1; }))
            << GetParam().program << " opened no window";
        return found.empty() ? XCB_NONE : found.front();
    }

    std::unique_ptr<x11test::SessionBus> bus_;
    std::unique_ptr<x11test::ChildProcess> userTerminal_;
};

TEST_P(TerminalServerTest, ATileFindsTheTerminalsWindowItsServerShows) {
    writeFile(home_ / ".local/share/applications/qb-watch.desktop",
              "[Desktop Entry]\nType=Application\nName=Qb Watch\nExec=sleep 600\nTerminal=true\n");
    writeFile(configPath(), std::string(baseConfig) + "terminal_bundle_id = \"" + GetParam().setting + "\"\n");
    AppProcess& app = startApp();
    const Client user{nullptr, openUserTerminal()};
    ASSERT_NE(user.window, XCB_NONE);
    const auto userFrame = frameOf(user);

    const auto tiled = quillbay({"tile", "qb-watch", "left-half"});
    EXPECT_EQ(tiled.exitCode, 0) << tiled.stderr << appLog();
    EXPECT_EQ(tiled.stdout, "Tiled qb-watch to left-half.\n");
    std::vector<xcb_window_t> both;
    ASSERT_TRUE(waitUntil([&] { return (both = windowsOfClass(GetParam().wmClass)).size() == 2; })) << appLog();
    const Client started{nullptr, both[0] == user.window ? both[1] : both[0]};
    // Terminals keep whole character cells, so the window ends within a cell short of the slot.
    const auto inLeftHalf = [&] {
        const auto f = frameOf(started);
        return f && f->x == 0 && f->y == 0 && f->width <= 640 && f->width > 600 && f->height <= 1080 && f->height > 1040;
    };
    EXPECT_TRUE(waitUntil(inLeftHalf, 5000)) << text(frameOf(started));
    EXPECT_EQ(text(frameOf(user)), text(userFrame));

    EXPECT_EQ(terminate(app), std::optional<int>(0)) << appLog();
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, TerminalServerTest,
    ::testing::Values(ServerTerminal{"gnome", "gnome-terminal", "org.gnome.Terminal", "Gnome-terminal", ""},
                      ServerTerminal{"xfce", "xfce4-terminal", "xfce4-terminal", "Xfce4-terminal", ""},
                      ServerTerminal{"mate", "mate-terminal", "x-terminal-emulator", "Mate-terminal",
                                     "/usr/bin/mate-terminal.wrapper"}),
    [](const ::testing::TestParamInfo<ServerTerminal>& info) { return info.param.name; });

}  // namespace
}  // namespace qb::tray::test
