// The built QuillbayMenu end to end, black-box: started with a temporary $HOME on the private
// Xvfb + openbox server of the X11 tests, driven with the built `quillbay` over the control
// socket, chords typed through XTEST (xdotool), windows of the test client measured through the
// accessibility port. Every wait polls with a deadline.
#include "TrayAppFixture.h"
#include "net/LocalHttpServer.h"

namespace qb::tray::test {
namespace {

namespace fs = std::filesystem;

class TrayEndToEndTest : public TrayAppFixture {
protected:
    // A session bus of the test's own, for programs that need one (a GTK application announces
    // its id only once it is registered on the bus); the app and what it starts use it too.
    // Returns its DBUS_SESSION_BUS_ADDRESS entry.
    std::string startSessionBus() {
        bus_ = std::make_unique<x11test::ChildProcess>(
            std::vector<std::string>{"dbus-daemon", "--session", "--nofork", "--print-address=1",
                                     "--address=unix:path=" + (home_ / "run/bus").string()},
            std::vector<std::string>{"HOME=" + home_.string(), "XDG_DATA_HOME=" + (home_ / ".local/share").string()},
            true);
        const std::string bus = "DBUS_SESSION_BUS_ADDRESS=" + bus_->readLine(10000).value_or("disabled:");
        // GTK programs on the test's bus start no accessibility bus beside it.
        extraEnvironment_ = {bus, "NO_AT_BRIDGE=1"};
        return bus;
    }

    std::unique_ptr<x11test::ChildProcess> bus_;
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

// Started in a Wayland session (where XWayland gives it a display), the app does not take the
// session for a working one.
TEST_F(TrayEndToEndTest, AWaylandSessionFailsTheWindowAccessCheck) {
    extraEnvironment_ = {"XDG_SESSION_TYPE=wayland", "WAYLAND_DISPLAY=wayland-0"};
    AppProcess& app = startApp();
    auto doctor = quillbay({"doctor"});
    EXPECT_EQ(doctor.exitCode, 8);
    EXPECT_NE(doctor.stderr.find("\n[fail] accessibility: Quillbay needs an X11 session, and this is a Wayland one: log "
                                 "out, pick an X11 session at the login screen (such as \"GNOME on Xorg\" under the "
                                 "gear button), and log in again.\n"),
              std::string::npos)
        << doctor.stderr;
    EXPECT_EQ(terminate(app), std::optional<int>(0)) << appLog() << sanitizerReports();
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

// Regression: every chord press left its trace on standard error, which the session keeps
// (hundreds of lines an hour, naming the app each chord went to). The trace is written only
// when QUILLBAY_DEBUG asks for it.
TEST_F(TrayEndToEndTest, ChordPressesLeaveNoTraceOnStandardErrorUnlessDebugAsks) {
    writeFile(configPath(), std::string(baseConfig) + "\n[tile_hotkeys]\nfill = \"ctrl+opt+shift+g\"\n");
    Client& term = openTerm("org.example.Term");
    for (const bool debug : {false, true}) {
        SCOPED_TRACE(debug ? "QUILLBAY_DEBUG=1" : "no QUILLBAY_DEBUG");
        extraEnvironment_.clear();
        if (debug) extraEnvironment_.push_back("QUILLBAY_DEBUG=1");
        writeFile(home_ / "app.log", "");
        AppProcess& app = startApp();
        ASSERT_EQ(quillbay({"tile", "org.example.Term", "left-half"}).exitCode, 0);
        ASSERT_TRUE(landsAt(term, leftHalf)) << text(frameOf(term));
        activate(term);
        typeChord("ctrl+alt+shift+g");
        EXPECT_TRUE(landsAt(term, fillLeft)) << text(frameOf(term)) << "\n" << appLog();
        EXPECT_EQ(terminate(app), std::optional<int>(0)) << appLog();
        const std::string log = appLog();
        if (debug) {
            EXPECT_NE(log.find("quillbay[Hotkey] fire token=tile:fill\n"), std::string::npos) << log;
        } else {
            EXPECT_EQ(log.find("quillbay[Hotkey]"), std::string::npos) << log;
        }
        apps_.clear();
    }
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
    const fs::path bundle = home_ / ".local/share/quillbay/apps/Mail.app";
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
                           "\nStartupWMClass=app.quillbay.web.mail\nCategories=Network;\n"
                           "X-Quillbay-Bundle=app.quillbay.web.mail\n");
    EXPECT_EQ(readFile(iconPath), png) << iconPath;
    EXPECT_EQ(terminate(app), std::optional<int>(0)) << appLog();
    // Everything went where Linux keeps it: no folder of another desktop in the home.
    EXPECT_FALSE(fs::exists(home_ / "Library"));
    EXPECT_FALSE(fs::exists(home_ / "Applications"));
}

TEST_F(TrayEndToEndTest, AWindowOpenedAfterRuleAddLandsOnItsTile) {
    AppProcess& app = startApp();
    auto rule = quillbay({"rule", "add", "org.example.Ruled", "--tile", "right-half", "--display", "1"});
    EXPECT_EQ(rule.exitCode, 0) << rule.stderr;
    EXPECT_EQ(rule.stdout, "org.example.Ruled opens on right-half of display 1.\n");

    Client& ruled = openTerm("org.example.Ruled");
    EXPECT_TRUE(landsAt(ruled, rightHalf)) << text(frameOf(ruled));
    EXPECT_EQ(terminate(app), std::optional<int>(0)) << appLog();
}

TEST_F(TrayEndToEndTest, AClickIntoAWindowLeavesItWhereItIs) {
    AppProcess& app = startApp();
    typeChord("ctrl+alt+super+n");  // the new-web-app form
    std::string form;
    ASSERT_TRUE(poll([&] { return !(form = windowTitled("New web app")).empty(); })) << appLog();
    const auto before = settledPlace(form);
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
    typeChord("ctrl+alt+super+f");
    EXPECT_TRUE(landsAt(term, fillLeft)) << text(frameOf(term));
    EXPECT_EQ(terminate(first), std::optional<int>(0)) << appLog();
    EXPECT_EQ(sanitizerReports(), "");
}

// Two apps' windows opened a moment ago on one spot, the tile command given at once: the window
// of the app named moves, chosen by what it tells of itself, and the other stays.
TEST_F(TrayEndToEndTest, TheTileCommandMovesTheWindowOfTheAppItNamesNotTheOneOnTheSameSpot) {
    AppProcess& app = startApp();
    Client& term = openProgram({"xterm", "-class", "QbTerm", "-name", "QbTerm", "-geometry", "80x24+200+150"});
    Client& edit = openProgram({"xterm", "-class", "QbEdit", "-geometry", "80x24+200+150"});
    const auto spot = frameOf(edit);
    ASSERT_TRUE(spot);
    ASSERT_EQ(frameOf(term), spot);

    auto tiled = quillbay({"tile", "QbTerm", "left-half"});
    EXPECT_EQ(tiled.exitCode, 0) << tiled.stderr;
    EXPECT_EQ(tiled.stdout, "Tiled QbTerm to left-half.\n");
    // xterm keeps whole character cells, so it ends within one cell short of the slot.
    const auto inSlot = [&](const Client& client, const port::Rect& slot) {
        const auto f = frameOf(client);
        return f && f->x == slot.x && f->y == slot.y && f->width <= slot.width && f->width > slot.width - 20 &&
               f->height <= slot.height && f->height > slot.height - 30;
    };
    EXPECT_TRUE(waitUntil([&] { return inSlot(term, leftHalf); })) << text(frameOf(term));
    EXPECT_EQ(frameOf(edit), spot) << text(frameOf(edit));

    // The QbEdit window is an xterm by its instance name: named by XTerm's desktop-file id, it
    // moves, and the QbTerm window (an xterm program too, of a class of its own) stays.
    const auto left = frameOf(term);
    tiled = quillbay({"tile", "debian-xterm.desktop", "right-half"});
    EXPECT_EQ(tiled.stdout, "Tiled debian-xterm.desktop to right-half.\n") << tiled.stderr;
    EXPECT_TRUE(waitUntil([&] { return inSlot(edit, rightHalf); })) << text(frameOf(edit));
    EXPECT_EQ(frameOf(term), left);
    EXPECT_EQ(terminate(app), std::optional<int>(0)) << appLog();
}

// XTerm named as the user knows it: the chord is stored for its desktop entry, brings the
// running xterm forward, and starts one from the entry when none runs.
TEST_F(TrayEndToEndTest, AnAppHotkeyByItsLinuxNameFocusesTheAppOrStartsItsEntry) {
    AppProcess& app = startApp();
    for (const std::string name : {"debian-xterm.desktop", "XTerm", "xterm"}) {
        auto set = quillbay({"hotkey", "set", "ctrl+opt+t", name});
        EXPECT_EQ(set.exitCode, 0) << name << ": " << set.stderr;
        EXPECT_EQ(set.stdout, "Ctrl+Alt+T \u2192 debian-xterm\n");  // what was stored
        EXPECT_EQ(readFile(configPath()),
                  std::string(baseConfig) + "\n[hotkeys]\n\"ctrl+opt+t\" = { bundle = \"debian-xterm\" }\n");
    }

    Client& term = openProgram({"xterm", "-geometry", "80x24+100+100"});
    Client& other = openClient({"--title", "Other", "--bundle-id", "org.example.Other", "--geometry", "400x300+700+100"});
    activate(other);
    typeChord("ctrl+alt+t");
    EXPECT_TRUE(waitUntil([&] { return isActive(term); })) << appLog();

    // Closed, the chord starts XTerm's entry again.
    term.process.reset();
    ASSERT_TRUE(waitUntil([&] { return windowsOfClass("XTerm").empty(); }));
    typeChord("ctrl+alt+t");
    std::vector<xcb_window_t> started;
    EXPECT_TRUE(waitUntil([&] { return !(started = windowsOfClass("XTerm")).empty(); })) << appLog();
    for (xcb_window_t window : started) closeWindow(window);
    EXPECT_TRUE(waitUntil([&] { return windowsOfClass("XTerm").empty(); }));
    EXPECT_EQ(terminate(app), std::optional<int>(0)) << appLog();
}

// A chord written in the words on the keys: the file keeps ctrl, opt and cmd, the answers name
// the keys, and the keys pressed through the X server bring the app forward.
TEST_F(TrayEndToEndTest, AChordInTheKeysWordsIsStoredInTheFilesWordsAndItsKeysArrive) {
    AppProcess& app = startApp();
    auto set = quillbay({"hotkey", "set", "Ctrl+Alt+Super+T", "XTerm"});
    EXPECT_EQ(set.exitCode, 0) << set.stderr;
    EXPECT_EQ(set.stdout, "Ctrl+Alt+Super+T \u2192 debian-xterm\n");
    const std::string stored = std::string(baseConfig) + "\n[hotkeys]\n\"ctrl+opt+cmd+t\" = { bundle = \"debian-xterm\" }\n";
    EXPECT_EQ(readFile(configPath()), stored);
    auto taken = quillbay({"hotkey", "set", "super+ctrl+alt+space", "XTerm"});
    EXPECT_EQ(taken.exitCode, 6);
    EXPECT_EQ(taken.stderr, "Ctrl+Alt+Super+Space is used by Quillbay itself.\n");
    EXPECT_EQ(readFile(configPath()), stored);

    Client& term = openProgram({"xterm", "-geometry", "80x24+100+100"});
    Client& other = openClient({"--title", "Other", "--bundle-id", "org.example.Other", "--geometry", "400x300+700+100"});
    activate(other);
    typeChord("ctrl+alt+super+t");
    EXPECT_TRUE(waitUntil([&] { return isActive(term); })) << appLog();
    EXPECT_EQ(terminate(app), std::optional<int>(0)) << appLog();
}

// Whoever can write an applications folder can leave a FIFO named like an entry there: the app
// reads the entries beside it and answers as before.
TEST_F(TrayEndToEndTest, AFifoNamedLikeADesktopEntryHoldsNothingUp) {
    ASSERT_EQ(::mkfifo((home_ / ".local/share/applications/stuck.desktop").c_str(), 0644), 0);
    AppProcess& app = startApp();
    EXPECT_EQ(quillbay({"ping"}).stdout, "ok\n");
    auto set = quillbay({"--timeout", "10", "hotkey", "set", "ctrl+opt+t", "XTerm"});
    EXPECT_EQ(set.exitCode, 0) << set.stderr;
    EXPECT_EQ(readFile(configPath()),
              std::string(baseConfig) + "\n[hotkeys]\n\"ctrl+opt+t\" = { bundle = \"debian-xterm\" }\n");
    EXPECT_EQ(terminate(app), std::optional<int>(0)) << appLog();
}

// gtk3-demo's windows announce org.gtk.Demo, which no entry is named after: named so while it
// runs, the chord is stored for its entry, gtk3-demo.desktop, and starts it once it is closed.
TEST_F(TrayEndToEndTest, AnAppNamedByTheIdItsWindowsAnnounceStartsFromItsEntry) {
    const std::string bus = startSessionBus();
    AppProcess& app = startApp();
    Client& demo = openProgram({"gtk3-demo"}, {bus, "NO_AT_BRIDGE=1"});
    ASSERT_TRUE(waitUntil([&] {
        auto window = x11::X11Window::read(connection(), demo.window);
        return window && window->gtkApplicationId == "org.gtk.Demo";
    }));
    auto set = quillbay({"hotkey", "set", "ctrl+opt+g", "org.gtk.Demo"});
    EXPECT_EQ(set.exitCode, 0) << set.stderr;
    EXPECT_EQ(readFile(configPath()),
              std::string(baseConfig) + "\n[hotkeys]\n\"ctrl+opt+g\" = { bundle = \"gtk3-demo\" }\n");

    closeWindow(demo.window);
    ASSERT_TRUE(demo.process->waitForExit(15000));
    typeChord("ctrl+alt+g");
    std::vector<xcb_window_t> started;
    EXPECT_TRUE(waitUntil([&] { return !(started = windowsOfClass("Gtk3-demo")).empty(); })) << appLog();
    for (xcb_window_t window : started) closeWindow(window);
    EXPECT_TRUE(waitUntil([&] { return windowsOfClass("Gtk3-demo").empty(); }));
    EXPECT_EQ(terminate(app), std::optional<int>(0)) << appLog();
    EXPECT_EQ(sanitizerReports(), "");
}

}  // namespace
}  // namespace qb::tray::test
