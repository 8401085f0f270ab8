// The app's windows on a real X desktop: the built QuillbayMenu shows the setup window at its
// first start and Settings when started a second time; a chord changed in the Hotkeys tab moves
// a real xterm when typed; a slim window gives back the height of the title bar it lost.
#include <gtest/gtest.h>

#include <QApplication>
#include <QWindow>
#include <QLineEdit>
#include <QTest>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "EngineRig.h"
#include "ui/chrome/WindowChromeInstaller.h"
#include "ui/forms/SettingsRules.h"
#include "ui/kit/TextField.h"
#include "ui/settings/HotkeyDraft.h"
#include "ui/settings/HotkeySettings.h"
#include "ui/settings/SettingsView.h"
#include "support/MachineDeadline.h"

namespace qb::x11it {
namespace {

// Returns null when there is no X server, and leaves the skipping to the caller, because
// GTEST_SKIP only returns from the function it stands in. When CI is exactly "true" a failure is
// recorded first, so the test counts as failed there even though the caller then skips; "1" or an
// unset variable gives a plain skip.
x11test::X11TestServer* serverOrSkip() {
    auto* server = x11test::X11TestServer::shared();
    if (!server) {
        const char* ci = std::getenv("CI");
        if (ci && std::string_view(ci) == "true") ADD_FAILURE() << x11test::X11TestServer::whyUnavailable();
    }
    return server;
}

// The titles of the windows openbox manages, read afresh on every call.
std::set<std::string> managedTitles(xcb_connection_t* c) {
    // The 0 asks the server to create the atom if it does not exist yet, so XCB_NONE comes back
    // only when the request itself fails.
    const auto atom = [c](const char* name) {
        auto* reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
                                            nullptr);
        const xcb_atom_t value = reply ? reply->atom : XCB_NONE;
        std::free(reply);
        return value;
    };
    const xcb_atom_t clientList = atom("_NET_CLIENT_LIST");
    const xcb_atom_t wmName = atom("_NET_WM_NAME");
    const xcb_atom_t utf8 = atom("UTF8_STRING");
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    std::set<std::string> titles;
    // Lengths in this request count 32-bit units, so up to 4096 window ids are read. A failed read
    // gives an empty set, which a polling caller takes as "not there yet".
    auto* list = xcb_get_property_reply(c, xcb_get_property(c, 0, root, clientList, XCB_ATOM_WINDOW, 0, 4096), nullptr);
    if (!list) return titles;
    const auto* windows = static_cast<const xcb_window_t*>(xcb_get_property_value(list));
    // The value length is in bytes and an id takes four: 12 bytes mean 3 windows.
    const int count = xcb_get_property_value_length(list) / 4;
    for (int i = 0; i < count; ++i) {
        // A window can close after the list was read; its reply is then null and it is passed
        // over. Windows with equal titles become one entry in the set, so it cannot tell how many
        // there are.
        auto* name = xcb_get_property_reply(c, xcb_get_property(c, 0, windows[i], wmName, utf8, 0, 1024), nullptr);
        if (name) {
            // Property data has no terminating zero, so the length must be given.
            titles.insert(std::string(static_cast<const char*>(xcb_get_property_value(name)),
                                      static_cast<std::size_t>(xcb_get_property_value_length(name))));
        }
        std::free(name);
    }
    std::free(list);
    return titles;
}

// Runs this process's Qt events between checks, since windows made here learn of being exposed or
// reframed only through them. The condition is tested before the deadline, so one that already
// holds succeeds at once.
bool waitFor(const std::function<bool()>& done, int ms = 15000) {
    qb::test::MachineDeadline deadline(ms);
    while (!done()) {
        if (deadline.expired()) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return true;
}

struct TempHome {
    TempHome() {
        char pattern[] = "/tmp/qb-windows-e2e-XXXXXX";
        // mkdtemp writes the chosen name over the X's, hence a writable array and not a literal.
        // On failure the path stays empty.
        if (::mkdtemp(pattern)) path = pattern;
    }
    ~TempHome() {
        // The error_code overload reports a failed removal without throwing, which a destructor
        // must not do.
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::string path;
};

TEST(WindowsEndToEnd, FirstStartShowsTheSetupWindowAndASecondStartOpensSettings) {
    auto* server = serverOrSkip();
    if (!server) GTEST_SKIP() << x11test::X11TestServer::whyUnavailable();
    // Declared before the child processes, so the directory outlives both of those objects.
    TempHome home;
    const std::vector<std::string> environment = {"HOME=" + home.path, server->displayEnvironment(),
                                                  "QT_QPA_PLATFORM=xcb"};
    xcb_connection_t* c = xcb_connect(server->display().c_str(), nullptr);
    ASSERT_FALSE(xcb_connection_has_error(c));

    x11test::ChildProcess first({QB_MENU_PROGRAM}, environment);
    EXPECT_TRUE(waitFor([&] { return managedTitles(c).count("Quillbay") > 0; }))
        << "no setup window; windows: " << managedTitles(c).size();
    // Checked once without waiting: the file has to be on disk by the time the setup window is
    // listed.
    EXPECT_TRUE(std::filesystem::exists(home.path + "/.config/quillbay/config.toml"));

    x11test::ChildProcess second({QB_MENU_PROGRAM}, environment);
    EXPECT_TRUE(second.waitForExit(15000));  // the second start only asks the first
    EXPECT_TRUE(waitFor([&] { return managedTitles(c).count("Settings") > 0; }));
    // The second process has already ended, so the first must still be running to own the Settings
    // window.
    EXPECT_FALSE(first.exited());
    xcb_disconnect(c);
}

TEST(WindowsEndToEnd, AChordChangedInTheHotkeysTabMovesARealWindow) {
    auto* server = serverOrSkip();
    if (!server) GTEST_SKIP() << x11test::X11TestServer::whyUnavailable();
    EngineRig rig(*server);
    QuillbayConfig config;
    config.general.animateTiles = false;
    AppModel& model = rig.start(config);
    model.setSettingsTab(SettingsTab::hotkeys);

    ui::SettingsView settings(model);
    settings.setWindowTitle("Settings");
    settings.resize(720, 620);
    settings.show();
    ASSERT_TRUE(waitFor([&] { return settings.windowHandle() && settings.windowHandle()->isExposed(); }));
    // The cast is unchecked and relies on the hotkeys tab having been selected in the model above.
    auto* page = static_cast<ui::HotkeySettings*>(settings.page());
    ui::HotkeyDraft* fill = page->binding("fill");
    ASSERT_NE(fill, nullptr);
    fill->field()->setFocus();
    // With the old chord selected, the typed one replaces it instead of being added to it.
    fill->field()->selectAll();
    // QTest delivers these keys straight to the field inside this process; the chord pressed
    // further down goes through the rig to test the new binding.
    QTest::keyClicks(fill->field(), "ctrl+opt+cmd+g");
    QTest::keyClick(fill->field(), Qt::Key_Return);
    rig.settle();
    // Checking the banner and the stored chord here separates a rejected edit from a chord that
    // was saved but moves nothing.
    ASSERT_EQ(model.banner(), "");
    ASSERT_EQ(model.config().general.tileHotkeys.at("fill"), "ctrl+opt+cmd+g");
    settings.hide();

    RigClient* xterm = rig.openProgram({"xterm"});
    ASSERT_NE(xterm, nullptr);
    ASSERT_TRUE(rig.activate(*xterm));
    rig.placeAt(*xterm, Frame{100, 100, 500, 300});  // an xterm lands on its size increments
    rig.chord("ctrl+opt+cmd+g");
    const Frame screen = rig.usableArea(1);
    EXPECT_TRUE(rig.waitUntil([&] {
        // A missing frame counts as not yet in place, so the wait goes on.
        const auto frame = rig.frameOf(*xterm);
        return frame && near(*frame, screen, 20);  // within one size increment of the xterm
    })) << describe(rig.frameOf(*xterm).value_or(Frame{})) << " vs " << describe(screen);
}

TEST(WindowsEndToEnd, ASlimWindowAbsorbsTheTitleBarItLostOnceAndAPresizedOneNever) {
    auto* server = serverOrSkip();
    if (!server) GTEST_SKIP() << x11test::X11TestServer::whyUnavailable();
    QWidget window;
    window.setGeometry(200, 150, 500, 400);
    window.show();
    // The manager decorates the window: its title bar is what the slim look will hide.
    ASSERT_TRUE(waitFor([&] { return window.windowHandle() && window.windowHandle()->frameMargins().top() > 0; }));
    // Measured now because the top margin is 0 once the slim look is applied.
    const int bar = window.windowHandle()->frameMargins().top();
    ASSERT_GT(bar, 12);
    ASSERT_LT(bar, 64);

    ui::WindowChromeInstaller::applySlim(&window);
    ASSERT_TRUE(waitFor([&] { return window.isVisible() && window.windowHandle()->frameMargins().top() == 0; }));
    // geometry() leaves out the window frame. With a height of 400 here and a bar of 24, absorbing
    // must give 376, with position and width unchanged.
    const QRect slim = window.geometry();
    ui::WindowChromeInstaller::absorbTitlebarIfNeeded(&window);
    EXPECT_EQ(window.geometry(), QRect(slim.x(), slim.y(), slim.width(), slim.height() - bar));
    EXPECT_TRUE(ui::WindowChromeInstaller::isAbsorbed(&window));
    // The expected height still has one bar taken off; a second subtraction would give 352 in that
    // example and fail.
    ui::WindowChromeInstaller::absorbTitlebarIfNeeded(&window);  // once only
    EXPECT_EQ(window.geometry(), QRect(slim.x(), slim.y(), slim.width(), slim.height() - bar));

    QWidget presized;
    presized.setGeometry(200, 150, 500, 400);
    presized.show();
    ASSERT_TRUE(waitFor([&] { return presized.windowHandle() && presized.windowHandle()->frameMargins().top() > 0; }));
    // The mark is set before the title bar goes, and must make the later absorb call leave both
    // the geometry and the absorbed state alone.
    ui::WindowChromeInstaller::markPresized(&presized);
    ui::WindowChromeInstaller::applyPanel(&presized);
    ASSERT_TRUE(waitFor([&] { return presized.isVisible() && presized.windowHandle()->frameMargins().top() == 0; }));
    const QRect before = presized.geometry();
    ui::WindowChromeInstaller::absorbTitlebarIfNeeded(&presized);
    EXPECT_EQ(presized.geometry(), before);
    EXPECT_FALSE(ui::WindowChromeInstaller::isAbsorbed(&presized));
}

}  // namespace
}  // namespace qb::x11it
