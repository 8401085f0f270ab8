// A terminal program tiled where the terminal is a server: gnome-terminal, and xfce4-terminal and
// mate-terminal while the user's own terminal runs, show the window of a launch from their server
// process, not from the process the app started. The tile still finds that window (the launch's
// startup id is on it) and leaves the user's terminal where it is; a window of another program
// that carries a guessed or an earlier launch's startup id is not taken for it. Real terminals on
// a private session bus of the test's.
#include <dirent.h>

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

    // The startup id the app told a program it started (DESKTOP_STARTUP_ID), other than
    // `known`; "" while it has started none.
    static std::string toldStartupId(pid_t app, const std::string& known) {
        const std::string told = "DESKTOP_STARTUP_ID=quillbay-" + std::to_string(app) + "-";
        DIR* processes = ::opendir("/proc");
        std::string found;
        while (const dirent* entry = processes ? ::readdir(processes) : nullptr) {
            const std::string name = entry->d_name;
            if (name.find_first_not_of("0123456789") != std::string::npos) continue;
            for (const std::string& variable : environmentOf(std::stoi(name))) {
                if (variable.starts_with(told) && variable != "DESKTOP_STARTUP_ID=" + known) found = variable.substr(19);
            }
        }
        if (processes) ::closedir(processes);
        return found;
    }

    std::unique_ptr<x11test::SessionBus> bus_;
    std::unique_ptr<x11test::ChildProcess> userTerminal_;
};

// Terminals keep whole character cells, so the window ends within a cell short of the slot.
bool inLeftHalf(const std::optional<port::Rect>& f) {
    return f && f->x == 0 && f->y == 0 && f->width <= 640 && f->width > 600 && f->height <= 1080 && f->height > 1040;
}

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
    EXPECT_TRUE(waitUntil([&] { return inLeftHalf(frameOf(started)); })) << text(frameOf(started));
    EXPECT_EQ(text(frameOf(user)), text(userFrame));

    EXPECT_EQ(terminate(app), std::optional<int>(0)) << appLog();
}

// Other programs can learn the counted part of a launch's startup id (the app's pid and the
// number of its launches) and the time of the last key press in it, and can read an earlier
// launch's id off that launch's window. Windows carrying such ids, mapped while the terminal's
// server is held (SIGSTOP) and listed by a census before the terminal's window comes, are left
// where they are; the tile takes the terminal's window.
TEST_P(TerminalServerTest, AWindowWithAGuessedOrAnEarlierStartupIdIsNotTaken) {
    writeFile(home_ / ".local/share/applications/qb-watch.desktop",
              "[Desktop Entry]\nType=Application\nName=Qb Watch\nExec=sleep 600\nTerminal=true\n");
    writeFile(configPath(), std::string(baseConfig) + "terminal_bundle_id = \"" + GetParam().setting +
                                "\"\n\n[rules.marker]\nbundle = \"org.example.Marker\"\ntile = \"right-half\"\n");
    AppProcess& app = startApp();
    const Client user{nullptr, openUserTerminal()};
    ASSERT_NE(user.window, XCB_NONE);

    // An earlier launch, whose window shows its id.
    const auto tiled = quillbay({"tile", "qb-watch", "left-half"});
    ASSERT_EQ(tiled.exitCode, 0) << tiled.stderr << appLog();
    std::vector<xcb_window_t> shown;
    ASSERT_TRUE(waitUntil([&] { return (shown = windowsOfClass(GetParam().wmClass)).size() == 2; })) << appLog();
    const auto earlier = x11::X11Window::read(connection(), shown[0] == user.window ? shown[1] : shown[0]);
    ASSERT_TRUE(earlier && earlier->startupId) << "the earlier launch's window carries no startup id";
    const std::string earlierId = *earlier->startupId;

    const auto server = x11::X11Window::read(connection(), user.window);
    ASSERT_TRUE(server && server->pid);
    ASSERT_EQ(::kill(*server->pid, SIGSTOP), 0);
    struct Held {
        pid_t pid;
        ~Held() { ::kill(pid, SIGCONT); }
    } held{*server->pid};
    qb::test::ToolOptions options;
    options.environment = environment();
    const double share = qb::test::MachineDeadline::lastingShare();
    qb::test::RunningTool tiling(QB_CLI_PROGRAM,
                                 {"--timeout", std::to_string(15 / std::min(share, 1.0)), "tile", "qb-watch", "left-half"},
                                 options);
    std::string told;
    ASSERT_TRUE(poll([&] { return !(told = toldStartupId(app.pid(), earlierId)).empty(); })) << appLog();
    // The second launch's id as a forger works it out: the counted part, then the key time.
    const std::size_t time = told.find("_TIME");
    const std::string guessed = "quillbay-" + std::to_string(app.pid()) + "-2" +
                                (time == std::string::npos ? std::string() : told.substr(time));
    const Client& guessing = openClient({"--title", "guessing", "--class", "forger,Forger", "--startup-id", guessed,
                                         "--geometry", "300x200+700+500"});
    const Client& replaying = openClient({"--title", "replaying", "--class", "forger,Forger", "--startup-id",
                                          earlierId, "--geometry", "300x200+900+700"});
    const auto guessingFrame = frameOf(guessing), replayingFrame = frameOf(replaying);
    // The marker's rule places it at the census that lists it, the forgers' or a later one.
    Client& marker = openTerm("org.example.Marker");
    ASSERT_TRUE(landsAt(marker, rightHalf)) << text(frameOf(marker)) << appLog();

    // The tool answers once the terminal's window is on its tile, however long the resumed
    // server and the app take on a busy machine: its answer is what is waited for. A server held
    // longer than the terminal waits for it on the bus (a very busy machine) has the started
    // terminal show the window itself, and shows another for the request it takes late: the
    // launch's window is then the started terminal's.
    ::kill(*server->pid, SIGCONT);
    const auto result = tiling.finish();
    EXPECT_EQ(result.exitCode, 0) << result.stderr << appLog();
    EXPECT_EQ(result.stdout, "Tiled qb-watch to left-half.\n");
    std::string launched;
    const auto launchedInLeftHalf = [&] {
        launched.clear();
        bool tiled = false;
        for (xcb_window_t window : windowsOfClass(GetParam().wmClass)) {
            if (window == user.window || window == earlier->id) continue;
            const auto frame = frameOf(Client{nullptr, window});
            launched += text(frame) + "\n";
            tiled = tiled || inLeftHalf(frame);
        }
        return tiled;
    };
    EXPECT_TRUE(waitUntil(launchedInLeftHalf)) << "the launch's windows:\n" << launched << appLog();
    EXPECT_EQ(text(frameOf(guessing)), text(guessingFrame));
    EXPECT_EQ(text(frameOf(replaying)), text(replayingFrame));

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
