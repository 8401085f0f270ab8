// The app's windows framed by the window manager like every window on the desktop: a title bar
// holding the window's title, with the manager's close button and move (the manager offers to
// close and move it); the window is neither override-redirect nor asking for no decorations.
// Escape and Ctrl+W typed through the X server close it, and so does the manager's close (its
// close button's request), while a dialog in front takes its own Escape. CTest runs it under
// openbox, metacity and xfwm4.
#include <QAbstractButton>

#include <algorithm>

#include "ServerWindow.h"
#include "TrayInProcess.h"
#include "platform/x11/X11Window.h"

namespace qb::tray::test {
namespace {

constexpr const char* savedHotkeyConfig =
    "version = 1\n"
    "\n"
    "[general]\n"
    "check_for_updates = false\n"
    "onboarding_complete = true\n"
    "\n"
    "[hotkeys]\n"
    "\"ctrl+opt+cmd+t\" = \"xterm\"\n";

class AppWindowFramesTest : public TrayInProcess {
protected:
    // Waits until the manager framed the panel with a title bar; else says how it stands.
    ::testing::AssertionResult framed(const std::string& windowId) {
        std::string why = "it is not shown";
        const bool ok = spinUntil([&] {
            QWidget* window = panel(windowId);
            if (!window) return false;
            const ServerWindow onServer(connection().xcb(), static_cast<xcb_window_t>(window->winId()));
            if (onServer.overrideRedirect()) return (why = "it is override-redirect"), false;
            if (onServer.asksForNoDecorations()) return (why = "it asks for no decorations"), false;
            const auto extents = onServer.frameExtents();
            if (extents.size() != 4 || extents[2] == 0) return (why = "the manager drew no title bar"), false;
            const auto actions = onServer.allowedActions();
            for (const char* action : {"_NET_WM_ACTION_CLOSE", "_NET_WM_ACTION_MOVE"}) {
                if (std::find(actions.begin(), actions.end(), action) == actions.end()) {
                    return (why = std::string("the manager does not offer ") + action), false;
                }
            }
            return true;
        });
        if (ok) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << windowId << ": " << why;
    }
    ::testing::AssertionResult closed(const std::string& windowId) {
        if (spinUntil([&] { return panel(windowId) == nullptr; })) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << windowId << " is still open";
    }
    // Asks the window manager to close the window, as its close button does.
    void closeByTheManager(QWidget* window) {
        x11::X11Windows::sendRootMessage(connection(), static_cast<xcb_window_t>(window->winId()),
                                         connection().atoms().closeWindow, XCB_CURRENT_TIME, 2);
        connection().flush();
    }
};

TEST_F(AppWindowFramesTest, EveryWindowHasTheManagersFrameAndClosesByEscapeCtrlWAndItsCloseButton) {
    start(savedHotkeyConfig);

    model().show("settings");
    ASSERT_TRUE(active("settings"));
    EXPECT_TRUE(framed("settings"));
    // The confirmation in front of Settings takes Escape for its Cancel; Settings stays.
    auto* remove = panel("settings")->findChild<QAbstractButton*>("remove");
    ASSERT_NE(remove, nullptr);
    remove->click();
    ASSERT_TRUE(spinUntil([&] {
        QWidget* dialog = QApplication::activeWindow();
        return dialog && dialog->objectName() == "removeConfirmation";
    }));
    key("Escape");
    ASSERT_TRUE(spinUntil([&] { return QApplication::activeWindow() == panel("settings"); }));
    EXPECT_NE(readFile(configPath()).find("\"ctrl+opt+cmd+t\""), std::string::npos);
    key("Escape");
    EXPECT_TRUE(closed("settings"));

    // Escape from the field that has the keyboard closes the form too.
    model().show("new-app");
    ASSERT_TRUE(active("new-app"));
    EXPECT_TRUE(framed("new-app"));
    type("example");
    key("Escape");
    EXPECT_TRUE(closed("new-app"));

    model().show("onboarding");
    ASSERT_TRUE(active("onboarding"));
    EXPECT_TRUE(framed("onboarding"));
    key("ctrl+w");
    EXPECT_TRUE(closed("onboarding"));

    model().show("settings");
    ASSERT_TRUE(active("settings"));
    EXPECT_TRUE(framed("settings"));
    closeByTheManager(panel("settings"));
    EXPECT_TRUE(closed("settings"));
    EXPECT_FALSE(model().quitting());
}

}  // namespace
}  // namespace qb::tray::test
