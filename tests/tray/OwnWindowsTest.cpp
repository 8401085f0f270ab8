// Quillbay's own windows as the desktop sees them, end to end: their WM_CLASS names the app
// "Quillbay", so a taskbar groups them under that name and the launcher entry, whose
// StartupWMClass matches, gives them its icon; and the app still never takes them for the
// windows of another app.
#include "TrayAppFixture.h"
#include "app/LauncherEntry.h"

namespace qb::tray::test {
namespace {

class OwnWindowsTest : public TrayAppFixture {
protected:
    // "instance/class" of a window xdotool named.
    std::string classOf(const std::string& window) {
        const auto read = x11::X11Window::read(connection(), static_cast<xcb_window_t>(std::stoul(window)));
        return read ? read->wmInstance + "/" + read->wmClass : "(gone)";
    }
    std::string shownWindow(const std::string& title) {
        std::string window;
        poll([&] { return !(window = windowTitled(title)).empty(); }, 30000);
        return window;
    }
};

// Regression: taskbars grouped the app's windows under "app.quillbay.mac".
TEST_F(OwnWindowsTest, SetupAndSettingsAreNamedQuillbayAndNeverTakenForAnotherApp) {
    fs::remove(configPath());  // a first start: the setup window opens
    AppProcess& app = startApp();
    const std::string setup = shownWindow("Quillbay");
    ASSERT_FALSE(setup.empty()) << appLog();
    EXPECT_EQ(classOf(setup), "quillbay/Quillbay");
    // Started again, the app opens its Settings.
    AppProcess& again = startApp(false);
    EXPECT_EQ(again.waitForExit(30000), std::optional<int>(0)) << appLog();
    const std::string settings = shownWindow("Settings");
    ASSERT_FALSE(settings.empty()) << appLog();
    EXPECT_EQ(classOf(settings), "quillbay/Quillbay");

    // Named by their class, they are still the app's own: nothing tiles them as an app of
    // that name, with or without the launcher entry that claims the class.
    const auto before = settledPlace(settings);
    auto tiled = quillbay({"tile", "Quillbay", "left-half"});
    EXPECT_EQ(tiled.exitCode, 5) << tiled.stdout;
    EXPECT_EQ(tiled.stderr, "No app named Quillbay.\n");
    const std::string entry = LauncherEntry::text(QB_MENU_PROGRAM);
    EXPECT_NE(entry.find("\nStartupWMClass=Quillbay\n"), std::string::npos) << entry;
    writeFile(home_ / ".local/share/applications/app.quillbay.mac.desktop", entry);
    // The entry's app is started (a second start, which opens Settings), and none of its
    // windows is taken for the new one.
    tiled = quillbay({"--timeout", "5", "tile", "app.quillbay.mac", "left-half"});
    EXPECT_EQ(tiled.exitCode, 8) << tiled.stdout;
    EXPECT_EQ(tiled.stderr, "Quillbay started Quillbay, but it showed no window within 4 seconds.\n");
    EXPECT_EQ(placeOnScreen(settings), before);
    EXPECT_EQ(terminate(app), std::optional<int>(0)) << appLog();
}

}  // namespace
}  // namespace qb::tray::test
