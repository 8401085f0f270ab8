// The app's windows on a laptop's screen at the desktop's text scale (Xft.dpi 96, 120, 144),
// below a panel along the top: the setup window, Settings and the new-web-app form each lie
// inside the work area with the window manager's frame around them, and each of their own
// buttons is drawn whole inside the window and the work area. CTest runs it on 1366x768 and
// 1280x720 screens (QB_X11_SCREEN) under openbox, xfwm4 and metacity; run alone it uses the
// first monitor of the two-monitor server.
#include <QWindow>

#include <cmath>

#include "ServerWindow.h"
#include "TrayInProcess.h"

namespace qb::tray::test {
namespace {

class AppWindowsFitTest : public TrayInProcess, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        TrayInProcess::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // Qt reads the resource when the app's QApplication starts.
        server().setResources("Xft.dpi:\t" + std::to_string(GetParam()) + "\n");
        const auto monitor = x11test::X11TestServer::firstMonitor();
        // A panel as tall as the desktop's scale makes it, holding the top of the screen.
        const int panel = static_cast<int>(std::lround(28.0 * GetParam() / 96));
        openClient({"--type", "DOCK", "--strut-top", std::to_string(panel), "--geometry",
                    std::to_string(monitor.width) + "x" + std::to_string(panel) + "+0+0"});
        workArea_ = {0, panel, monitor.width, monitor.height - panel};
        ASSERT_TRUE(waitUntil([&] {
            const auto screens = desktop().screens().screens();
            return !screens.empty() && screens[0].visibleFrame.height == workArea_.height;
        })) << "the panel's strut never reached the work area";
    }
    void TearDown() override {
        TrayInProcess::TearDown();
        if (x11test::X11TestServer::shared()) server().setResources("");
    }

    // Waits until the panel of `windowId`, with its frame, lies inside the work area, and each
    // named button is shown whole inside the window and the work area; else says what is not.
    ::testing::AssertionResult fits(const std::string& windowId, const std::vector<const char*>& buttons) {
        std::string why;
        const bool ok = spinUntil([&] {
            QWidget* window = panel(windowId);
            if (!window || !window->windowHandle()) return (why = "it is not shown"), false;
            const ServerWindow onServer(connection().xcb(), static_cast<xcb_window_t>(window->winId()));
            const auto inside = onServer.inside();
            const auto outside = onServer.outside();
            if (!inside || !outside) return (why = "it is not mapped"), false;
            if (!workArea_.contains(*outside)) {
                return (why = "its frame " + text(*outside) + " reaches past the work area " + text(workArea_)), false;
            }
            const double scale = window->windowHandle()->devicePixelRatio();
            for (const char* name : buttons) {
                QWidget* button = window->findChild<QWidget*>(name);
                if (!button || !button->isVisible()) return (why = std::string(name) + " is not shown"), false;
                const QPoint at = button->mapTo(window, QPoint());
                const int left = static_cast<int>(std::lround(at.x() * scale));
                const int top = static_cast<int>(std::lround(at.y() * scale));
                const ServerRect drawn{inside->x + left, inside->y + top,
                                       static_cast<int>(std::lround((at.x() + button->width()) * scale)) - left,
                                       static_cast<int>(std::lround((at.y() + button->height()) * scale)) - top};
                if (!inside->contains(drawn)) {
                    return (why = std::string(name) + " at " + text(drawn) + " lies outside the window " + text(*inside)),
                           false;
                }
                if (!workArea_.contains(drawn)) {
                    return (why = std::string(name) + " at " + text(drawn) + " lies outside the work area"), false;
                }
                // Nothing of the window's own covers or cuts it.
                if (button->visibleRegion() != QRegion(button->rect())) {
                    return (why = std::string(name) + " is partly hidden inside the window"), false;
                }
            }
            return true;
        });
        if (ok) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << windowId << " at Xft.dpi " << GetParam() << ": " << why;
    }

    ServerRect workArea_;
};

TEST_P(AppWindowsFitTest, EachWindowWithItsFrameAndItsButtonsLiesInsideTheWorkArea) {
    start("");  // a first start opens the setup window
    ASSERT_TRUE(active("onboarding"));
    key("Return");  // the window-access step: Back and Continue both show
    EXPECT_TRUE(fits("onboarding", {"back", "continue"}));

    model().show("settings");
    EXPECT_TRUE(fits("settings", {"tab-apps", "tab-hotkeys", "tab-tiling", "tab-agents", "tab-general", "newWebApp"}));

    model().show("new-app");
    EXPECT_TRUE(fits("new-app", {"addApp"}));
    // The form is as tall as its fields, not the 540 points it may grow to.
    QWidget* form = panel("new-app");
    ASSERT_NE(form, nullptr);
    EXPECT_LT(form->height(), 480);
}

INSTANTIATE_TEST_SUITE_P(ScreenFit, AppWindowsFitTest, ::testing::Values(96, 120, 144),
                         [](const ::testing::TestParamInfo<int>& info) { return "xft" + std::to_string(info.param); });

}  // namespace
}  // namespace qb::tray::test
