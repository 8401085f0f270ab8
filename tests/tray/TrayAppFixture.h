// The built QuillbayMenu as the end-to-end tests drive it, black-box: started with a temporary
// $HOME on the private X server of the X11 tests, driven with the built `quillbay` over the
// control socket and with XTEST (xdotool), its log and sanitizer reports read back. Every wait
// polls with a deadline.
#pragma once

#include <poll.h>
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "AppProcess.h"
#include "ServerWindow.h"
#include "WmRequests.h"
#include "X11Fixture.h"
#include "cli/ToolRun.h"
#include "platform/x11/X11Window.h"
#include "support/MachineDeadline.h"

namespace qb::tray::test {


namespace fs = std::filesystem;

// Left monitor 1280x1080 at 0,0, right 1280x720 at 1280,0; no panels, and the test's
// config.toml sets no gaps, so slots are exact.
inline const port::Rect leftHalf{0, 0, 640, 1080};
inline const port::Rect rightHalf{640, 0, 640, 1080};
inline const port::Rect fillLeft{0, 0, 1280, 1080};

// Setup is complete: the first-start window would take the focus from the test's clients.
inline constexpr const char* baseConfig =
    "# written by the test\n"
    "version = 1\n"
    "\n"
    "[general]\n"
    "animate_tiles = false\n"
    "tile_gap = 0\n"
    "check_for_updates = false\n"
    "onboarding_complete = true\n";

inline std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

inline void writeFile(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

inline std::string text(const std::optional<port::Rect>& r) {
    if (!r) return "(no frame)";
    std::ostringstream out;
    out << r->x << "," << r->y << " " << r->width << "x" << r->height;
    return out.str();
}

class TrayAppFixture : public x11test::X11Fixture {
protected:
    void SetUp() override {
        x11test::X11Fixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        char pattern[] = "/tmp/qb-tray-e2e-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        home_ = pattern;
        fs::create_directories(home_ / ".config/quillbay");
        fs::create_directories(home_ / ".local/share/applications");
        fs::create_directories(home_ / ".cache");
        fs::create_directories(home_ / "run");
        fs::permissions(home_ / "run", fs::perms::owner_all);
        writeFile(configPath(), baseConfig);
    }

    void TearDown() override {
        apps_.clear();
        x11test::X11Fixture::TearDown();
        std::error_code ignored;
        if (!home_.empty()) fs::remove_all(home_, ignored);
    }

    fs::path configPath() const { return home_ / ".config/quillbay/config.toml"; }

    // The app's and the tool's environment: the test's home and display, and no session bus;
    // an entry of `extraEnvironment_` replaces one of the same name.
    std::vector<std::string> environment() const {
        const char* path = std::getenv("PATH");
        std::vector<std::string> out = AppProcess::environmentIn(home_.string(), path ? path : "/usr/bin:/bin");
        out.push_back(server().displayEnvironment());
        for (const std::string& extra : extraEnvironment_) {
            const std::string name = extra.substr(0, extra.find('=') + 1);
            std::erase_if(out, [&](const std::string& entry) { return entry.rfind(name, 0) == 0; });
            out.push_back(extra);
        }
        return out;
    }
    static x11test::X11TestServer& server() { return *x11test::X11TestServer::shared(); }

    // Starts QuillbayMenu; with `waitForSocket`, until `quillbay ping` answers.
    AppProcess& startApp(bool waitForSocket = true, const std::string& program = QB_MENU_PROGRAM) {
        apps_.push_back(std::make_unique<AppProcess>(program, environment(), (home_ / "app.log").string()));
        AppProcess& app = *apps_.back();
        if (waitForSocket) {
            const bool answers = poll([&] { return !app.running() || quillbay({"ping"}).stdout == "ok\n"; }, 30000);
            EXPECT_TRUE(answers && app.running()) << "the app never answered; its log:\n" << appLog();
        }
        return app;
    }

    // Runs the built tool against the app. Unless the test gives --timeout, the tool waits its
    // usual five seconds on a quiet machine and longer on a busy one, in proportion.
    qb::test::ToolResult quillbay(std::vector<std::string> arguments) {
        if (std::find(arguments.begin(), arguments.end(), "--timeout") == arguments.end()) {
            const double share = qb::test::MachineDeadline::lastingShare();
            if (share < 1.0) arguments.insert(arguments.begin(), {"--timeout", std::to_string(5.0 / share)});
        }
        qb::test::ToolOptions options;
        options.environment = environment();
        return qb::test::runTool(QB_CLI_PROGRAM, arguments, options);
    }

    // Types a chord ("ctrl+alt+shift+g") through XTEST.
    void typeChord(const std::string& chord) {
        qb::test::ToolOptions options;
        options.environment = environment();
        auto result = qb::test::runTool("/usr/bin/xdotool", {"key", chord}, options);
        ASSERT_EQ(result.exitCode, 0) << result.stderr;
    }

    void activate(const Client& client) {
        qb::test::ToolOptions options;
        options.environment = environment();
        auto result = qb::test::runTool("/usr/bin/xdotool", {"windowactivate", "--sync", std::to_string(client.window)}, options);
        ASSERT_EQ(result.exitCode, 0) << result.stderr;
        ASSERT_TRUE(waitUntil([&] { return isActive(client); }));
    }

    static bool poll(const std::function<bool()>& condition, int timeoutMs = 15000) {
        qb::test::MachineDeadline deadline(timeoutMs);
        while (!condition()) {
            if (deadline.expired()) return false;
            ::poll(nullptr, 0, 20);
        }
        return true;
    }

    bool near(const std::optional<port::Rect>& frame, const port::Rect& want) {
        return frame && std::abs(frame->x - want.x) <= 1 && std::abs(frame->y - want.y) <= 1 &&
               std::abs(frame->width - want.width) <= 1 && std::abs(frame->height - want.height) <= 1;
    }
    // Waits until the window is at `want` within a pixel.
    bool landsAt(const Client& client, const port::Rect& want, int timeoutMs = 15000) {
        return waitUntil([&] { return near(frameOf(client), want); }, timeoutMs);
    }

    std::string appLog() const { return readFile(home_ / "app.log"); }
    // How often the app's log holds `text` (its trace too, when it runs with QUILLBAY_DEBUG).
    std::size_t logged(const std::string& text) const {
        const std::string log = appLog();
        std::size_t count = 0;
        for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++count;
        return count;
    }

    // Sanitizer report files the app left, with their text.
    std::string sanitizerReports() const {
        std::string out;
        for (const auto& entry : fs::directory_iterator(home_)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("asan.", 0) == 0 || name.rfind("ubsan.", 0) == 0) out += name + ":\n" + readFile(entry.path());
        }
        return out;
    }

    // SIGTERM, then the exit status.
    std::optional<int> terminate(AppProcess& app) {
        app.signal(SIGTERM);
        return app.waitForExit(30000);
    }

    qb::test::ToolResult tool(const std::string& program, const std::vector<std::string>& arguments) {
        qb::test::ToolOptions options;
        options.environment = environment();
        return qb::test::runTool(program, arguments, options);
    }
    // The window of the app titled `title`, once the server lists it; 0 before.
    std::string windowTitled(const std::string& title) {
        const auto found = tool("/usr/bin/xdotool", {"search", "--onlyvisible", "--name", "^" + title + "$"});
        return found.exitCode == 0 ? found.stdout.substr(0, found.stdout.find('\n')) : std::string();
    }
    // Where a window is on the screen once the window manager has handled everything before.
    std::pair<int, int> placeOnScreen(const std::string& window) {
        x11test::ManagerBarrier barrier(connection());
        EXPECT_TRUE(waitUntil([&] { return barrier.answered(); }));
        const std::string info = tool("/usr/bin/xwininfo", {"-id", window}).stdout;
        const auto value = [&](const std::string& label) {
            const auto at = info.find(label);
            return at == std::string::npos ? -1 : std::stoi(info.substr(at + label.size()));
        };
        return {value("Absolute upper-left X:"), value("Absolute upper-left Y:")};
    }

    // Where the window stands once the manager framed it and the app centred it, frame and all,
    // on the left monitor (1280 x 1080) it opens on: before that it may still move.
    std::pair<int, int> settledPlace(const std::string& window) {
        const ServerWindow onServer(connection().xcb(), static_cast<xcb_window_t>(std::stoul(window)));
        EXPECT_TRUE(poll([&] {
            const auto outside = onServer.outside();
            return outside && onServer.frameExtents().size() == 4 &&
                   std::abs(outside->x + outside->width / 2.0 - 640) <= 2 &&
                   std::abs(outside->y + outside->height / 2.0 - 540) <= 2;
        }, 30000)) << window << " was never framed and centred on the left monitor";
        return placeOnScreen(window);
    }

    // Windows of the server's clients whose WM_CLASS class is `wmClass`, in mapping order.
    std::vector<xcb_window_t> windowsOfClass(const std::string& wmClass) {
        std::vector<xcb_window_t> out;
        for (xcb_window_t window : x11::X11Windows::clients(connection())) {
            auto read = x11::X11Window::read(connection(), window);
            if (read && read->wmClass == wmClass) out.push_back(window);
        }
        return out;
    }
    // Asks the window manager to close the window, as its close button does.
    void closeWindow(xcb_window_t window) {
        x11::X11Windows::sendRootMessage(connection(), window, connection().atoms().closeWindow, XCB_CURRENT_TIME, 2);
        connection().flush();
    }
    // The environment of a running process, one "NAME=value" entry each.
    static std::vector<std::string> environmentOf(std::int32_t pid) {
        std::ifstream in("/proc/" + std::to_string(pid) + "/environ", std::ios::binary);
        std::vector<std::string> out;
        for (std::string entry; std::getline(in, entry, '\0');) out.push_back(entry);
        return out;
    }

    // An installed app `id` whose program adds a line to a file of the home each time it runs,
    // and the number of times it ran so far.
    void writeCountingApp(const std::string& id) {
        const fs::path script = home_ / (id + ".sh");
        writeFile(script, "#!/bin/sh\necho started >> '" + (home_ / (id + ".log")).string() + "'\n");
        fs::permissions(script, fs::perms::owner_all);
        writeFile(home_ / ".local/share/applications" / (id + ".desktop"),
                  "[Desktop Entry]\nType=Application\nName=" + id + "\nExec=" + script.string() + "\n");
    }
    std::size_t runsOf(const std::string& id) const {
        const std::string text = readFile(home_ / (id + ".log"));
        return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    }

    Client& openTerm(const std::string& bundle, const std::string& geometry = "400x300+100+100") {
        return openClient({"--title", bundle, "--bundle-id", bundle, "--geometry", geometry});
    }

    fs::path home_;
    std::vector<std::string> extraEnvironment_;
    std::vector<std::unique_ptr<AppProcess>> apps_;
};

}  // namespace qb::tray::test
