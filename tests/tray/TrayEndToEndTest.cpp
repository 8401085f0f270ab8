// The built QuillbayMenu end to end, black-box: started with a temporary $HOME on the private
// Xvfb + openbox server of the X11 tests, driven with the built `quillbay` over the control
// socket, chords typed through XTEST (xdotool), windows of the test client measured through the
// accessibility port. Every wait polls with a deadline.
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "AppProcess.h"
#include "WmRequests.h"
#include "X11Fixture.h"
#include "cli/ToolRun.h"
#include "net/LocalHttpServer.h"

namespace qb::tray::test {
namespace {

namespace fs = std::filesystem;
using x11test::X11Fixture;

// Left monitor 1280x1080 at 0,0, right 1280x720 at 1280,0; no panels, and the test's
// config.toml sets no gaps, so slots are exact.
const port::Rect leftHalf{0, 0, 640, 1080};
const port::Rect rightHalf{640, 0, 640, 1080};
const port::Rect fillLeft{0, 0, 1280, 1080};

// Setup is complete: the first-start window would take the focus from the test's clients.
constexpr const char* baseConfig =
    "# written by the test\n"
    "version = 1\n"
    "\n"
    "[general]\n"
    "animate_tiles = false\n"
    "tile_gap = 0\n"
    "check_for_updates = false\n"
    "onboarding_complete = true\n";

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void writeFile(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

std::string text(const std::optional<port::Rect>& r) {
    if (!r) return "(no frame)";
    std::ostringstream out;
    out << r->x << "," << r->y << " " << r->width << "x" << r->height;
    return out.str();
}

class TrayEndToEndTest : public X11Fixture {
protected:
    void SetUp() override {
        X11Fixture::SetUp();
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
        X11Fixture::TearDown();
        std::error_code ignored;
        if (!home_.empty()) fs::remove_all(home_, ignored);
    }

    fs::path configPath() const { return home_ / ".config/quillbay/config.toml"; }

    std::vector<std::string> environment() const {
        const std::string home = home_.string();
        const char* path = std::getenv("PATH");
        return {"HOME=" + home,
                server().displayEnvironment(),
                std::string("PATH=") + (path ? path : "/usr/bin:/bin"),
                "XDG_CONFIG_HOME=" + home + "/.config",
                "XDG_DATA_HOME=" + home + "/.local/share",
                "XDG_CACHE_HOME=" + home + "/.cache",
                "XDG_RUNTIME_DIR=" + home + "/run",
                "LANG=C.UTF-8",
                // No session bus, as for the server's own programs: without the variable the
                // D-Bus library's fallback search leaks on its way out.
                "DBUS_SESSION_BUS_ADDRESS=disabled:",
                // A sanitizer report goes to a file of its own, which the tests look for.
                "ASAN_OPTIONS=detect_leaks=1:log_path=" + home + "/asan",
                "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:log_path=" + home + "/ubsan"};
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

    qb::test::ToolResult quillbay(std::vector<std::string> arguments) {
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
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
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

    Client& openTerm(const std::string& bundle, const std::string& geometry = "400x300+100+100") {
        return openClient({"--title", bundle, "--bundle-id", bundle, "--geometry", geometry});
    }

    fs::path home_;
    std::vector<std::unique_ptr<AppProcess>> apps_;
};

TEST_F(TrayEndToEndTest, PingAnswersAndSigtermQuitsCleanly) {
    AppProcess& app = startApp();
    auto ping = quillbay({"ping"});
    EXPECT_EQ(ping.exitCode, 0);
    EXPECT_EQ(ping.stdout, "ok\n");
    EXPECT_EQ(terminate(app), std::optional<int>(0)) << appLog();
    EXPECT_EQ(sanitizerReports(), "");
    // The socket is gone with the app: the tool says so instead of hanging.
    EXPECT_EQ(quillbay({"--timeout", "1", "tile", "org.example.Term", "left-half"}).exitCode, 3);
}

TEST_F(TrayEndToEndTest, TileAndLayoutApplyMoveAWindowToItsFrame) {
    Client& term = openTerm("org.example.Term");
    AppProcess& app = startApp();

    auto tiled = quillbay({"tile", "org.example.Term", "left-half"});
    EXPECT_EQ(tiled.exitCode, 0) << tiled.stderr;
    EXPECT_EQ(tiled.stdout, "Tiled org.example.Term to left-half.\n");
    EXPECT_TRUE(landsAt(term, leftHalf)) << text(frameOf(term));

    EXPECT_EQ(quillbay({"layout", "save", "work"}).stdout, "Saved layout work.\n");
    EXPECT_EQ(quillbay({"tile", "org.example.Term", "fill", "--display", "1"}).exitCode, 0);
    EXPECT_TRUE(landsAt(term, fillLeft)) << text(frameOf(term));

    auto applied = quillbay({"layout", "apply", "work"});
    EXPECT_EQ(applied.exitCode, 0) << applied.stderr;
    EXPECT_EQ(applied.stdout, "Applied work.\n");
    EXPECT_TRUE(landsAt(term, leftHalf)) << text(frameOf(term));
    EXPECT_EQ(terminate(app), std::optional<int>(0)) << appLog();
}

TEST_F(TrayEndToEndTest, AChordAddedByAnOutsideAtomicReplaceMovesAWindow) {
    Client& term = openTerm("org.example.Term");
    AppProcess& app = startApp();
    activate(term);
    const auto before = frameOf(term);
    ASSERT_TRUE(before);

    // As an editor saves: a new file beside, renamed over the old one.
    const fs::path temporary = home_ / ".config/quillbay/.config.toml.swp";
    writeFile(temporary, std::string(baseConfig) + "\n[tile_hotkeys]\nfill = \"ctrl+opt+shift+g\"\n");
    fs::rename(temporary, configPath());

    // The reload takes a moment; the chord is typed again until the window fills the screen.
    const bool filled = poll([&] {
        typeChord("ctrl+alt+shift+g");
        return waitUntil([&] { return near(frameOf(term), fillLeft); }, 300);
    }, 20000);
    EXPECT_TRUE(filled) << text(frameOf(term)) << "\n" << appLog();
    EXPECT_EQ(terminate(app), std::optional<int>(0)) << appLog();
}

TEST_F(TrayEndToEndTest, ABrokenConfigStaysByteForByteAndAWriteFails) {
    const std::string broken = "# half edited\nversion = 1\n[general\nanimate_tiles = \n";
    writeFile(configPath(), broken);
    AppProcess& app = startApp();

    auto set = quillbay({"hotkey", "set", "ctrl+opt+m", "com.example.Mail"});
    EXPECT_EQ(set.exitCode, 2);
    EXPECT_EQ(set.stdout, "");
    EXPECT_EQ(set.stderr, "Config line 3: A table header is missing ].\n");
    EXPECT_EQ(readFile(configPath()), broken);
    EXPECT_TRUE(app.running());
    EXPECT_EQ(readFile(configPath()), broken);
    EXPECT_EQ(terminate(app), std::optional<int>(0)) << appLog();
    EXPECT_EQ(readFile(configPath()), broken);
}

TEST_F(TrayEndToEndTest, AppAddWritesTheBundleAndDesktopEntryWithTheSiteIcon) {
    qb::test::LocalHttpServer site;
    // A 1x1 PNG.
    const std::string png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x01\0\0\0\x01\x08\x06\0\0\0\x1f\x15\xc4\x89\0\0\0\rIDATx\x9c"
                          "c\xf8\xcf\xc0\xf0\x1f\0\x05\0\x01\xff\x89\x99=\x1d\0\0\0\0IEND\xae" "B`\x82",
                          70);
    site.route("/", {200, {{"Content-Type", "text/html"}},
                     "<html><head><title>Mail</title><link rel=\"icon\" href=\"/icon.png\"></head></html>"});
    site.route("/icon.png", {200, {{"Content-Type", "image/png"}}, png});

    // The app copies the web host that lies beside it into each bundle: an installed layout
    // with a stand-in host (the app itself hard-linked, so it finds its neighbour).
    const fs::path macos = home_ / "prefix/Quillbay.app/Contents/MacOS";
    fs::create_directories(macos);
    std::error_code linkError;
    fs::create_hard_link(QB_MENU_PROGRAM, macos / "QuillbayMenu", linkError);
    if (linkError) fs::copy_file(QB_MENU_PROGRAM, macos / "QuillbayMenu");
    const std::string host = "#!/bin/sh\n# stand-in web host\nexit 0\n";
    writeFile(macos / "QuillbayWebHost", host);
    fs::permissions(macos / "QuillbayWebHost", fs::perms(0755), fs::perm_options::replace);
    AppProcess& app = startApp(true, (macos / "QuillbayMenu").string());

    auto added = quillbay({"app", "add", site.url("/"), "--name", "Mail"});
    EXPECT_EQ(added.exitCode, 0) << added.stderr;
    const fs::path bundle = home_ / "Applications/Quillbay Apps/Mail.app";
    EXPECT_EQ(added.stdout, "Added Mail\n  " + bundle.string() + "\n");
    EXPECT_EQ(readFile(bundle / "Contents/MacOS/QuillbayWebHost"), host);
    EXPECT_NE(readFile(bundle / "Contents/Info.plist").find("<string>Mail</string>"), std::string::npos);
    EXPECT_TRUE(site.requests().size() >= 2u);

    // The desktop entry names the bundle's host and the site's icon, taken out of the bundle.
    std::vector<fs::path> entries;
    for (const auto& entry : fs::directory_iterator(home_ / ".local/share/applications")) entries.push_back(entry.path());
    ASSERT_EQ(entries.size(), 1u);
    const std::string desktop = readFile(entries[0]);
    const std::string iconPath = (home_ / ".local/share/quillbay/icons/app.quillbay.web.mail.png").string();
    EXPECT_EQ(entries[0], home_ / ".local/share/applications/app.quillbay.web.mail.desktop");
    EXPECT_EQ(desktop, "[Desktop Entry]\nType=Application\nName=Mail\nExec=\"" +
                           (bundle / "Contents/MacOS/QuillbayWebHost").string() + "\"\nIcon=" + iconPath +
                           "\nStartupWMClass=app.quillbay.web.mail\n");
    EXPECT_EQ(readFile(iconPath), png) << iconPath;
    EXPECT_EQ(terminate(app), std::optional<int>(0)) << appLog();
}

TEST_F(TrayEndToEndTest, AWindowOpenedAfterRuleAddLandsOnItsTile) {
    AppProcess& app = startApp();
    auto rule = quillbay({"rule", "add", "org.example.Ruled", "--tile", "right-half", "--display", "1"});
    EXPECT_EQ(rule.exitCode, 0) << rule.stderr;
    EXPECT_EQ(rule.stdout, "org.example.Ruled opens on right-half.\n");

    Client& ruled = openTerm("org.example.Ruled");
    EXPECT_TRUE(landsAt(ruled, rightHalf)) << text(frameOf(ruled));
    EXPECT_EQ(terminate(app), std::optional<int>(0)) << appLog();
}

TEST_F(TrayEndToEndTest, AClickIntoAWindowLeavesItWhereItIs) {
    AppProcess& app = startApp();
    typeChord("ctrl+alt+n");  // the new-web-app form
    std::string form;
    ASSERT_TRUE(poll([&] { return !(form = windowTitled("New web app")).empty(); })) << appLog();
    const auto before = placeOnScreen(form);
    ASSERT_NE(before.first, -1);

    // The first click lands on the form's background, below its controls; the pointer then
    // moves on 28 pixels and clicks again. No move of the window may follow the pointer.
    const std::string x = std::to_string(before.first + 250), y = std::to_string(before.second + 480);
    const std::string lower = std::to_string(before.second + 508);
    ASSERT_EQ(tool("/usr/bin/xdotool", {"mousemove", "--sync", x, y, "click", "1"}).exitCode, 0);
    ASSERT_EQ(tool("/usr/bin/xdotool", {"mousemove", "--sync", x, lower, "click", "1"}).exitCode, 0);
    EXPECT_EQ(placeOnScreen(form), before);
    EXPECT_EQ(terminate(app), std::optional<int>(0)) << appLog();
}

TEST_F(TrayEndToEndTest, ASecondStartExitsWithoutDisturbingTheFirst) {
    Client& term = openTerm("org.example.Term");
    AppProcess& first = startApp();
    AppProcess& second = startApp(false);
    EXPECT_EQ(second.waitForExit(30000), std::optional<int>(0)) << appLog();

    EXPECT_TRUE(first.running());
    EXPECT_EQ(quillbay({"ping"}).stdout, "ok\n");
    EXPECT_EQ(quillbay({"tile", "org.example.Term", "right-half"}).exitCode, 0);
    EXPECT_TRUE(landsAt(term, rightHalf)) << text(frameOf(term));
    // The first one's chords are still grabbed: the default fill chord moves the window.
    activate(term);
    typeChord("ctrl+alt+f");
    EXPECT_TRUE(landsAt(term, fillLeft)) << text(frameOf(term));
    EXPECT_EQ(terminate(first), std::optional<int>(0)) << appLog();
    EXPECT_EQ(sanitizerReports(), "");
}

}  // namespace
}  // namespace qb::tray::test
