// The app's windows on a desktop whose work area leaves almost nothing: a _NET_WORKAREA of 5x5
// (a panel that set it wrongly), and a dock whose strut leaves 5 rows of the screen. Each
// window keeps its usable minimum with the window manager's frame around it, inside the
// monitor, as if there were no work area (where the manager lets it: xfwm4 holds every window
// below a strut).
#include <QWindow>

#include <cmath>
#include <cstdlib>

#include "ServerWindow.h"
#include "TrayInProcess.h"

namespace qb::tray::test {
namespace {

enum class Broken { workAreaProperty, dockStrut };

class TinyWorkAreaTest : public TrayInProcess, public ::testing::WithParamInterface<Broken> {
protected:
    void SetUp() override {
        TrayInProcess::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        const auto monitor = x11test::X11TestServer::firstMonitor();
        monitor_ = {0, 0, monitor.width, monitor.height};
        if (GetParam() == Broken::workAreaProperty) {
            setWorkArea({0, 0, 5, 5});
        } else {
            if (x11test::X11TestServer::windowManager() == "xfwm4") {
                GTEST_SKIP() << "xfwm4 keeps every window's title bar below the docks' struts, wherever it is put";
            }
            // The panel's strut takes all but the screen's last 5 rows.
            const int strut = monitor.height - 5;
            openClient({"--type", "DOCK", "--strut-top", std::to_string(strut), "--geometry",
                        std::to_string(monitor.width) + "x" + std::to_string(strut) + "+0+0"});
        }
        ASSERT_TRUE(waitUntil([&] {
            const auto screens = desktop().screens().screens();
            return !screens.empty() && screens[0].visibleFrame.height == 5;
        })) << "the broken work area never reached the screens";
    }
    void TearDown() override {
        if (saved_) {
            // The server outlives this test: the next one finds the work area it had.
            xcb_change_property(connection().xcb(), XCB_PROP_MODE_REPLACE, connection().root(), workAreaAtom(),
                                XCB_ATOM_CARDINAL, 32, static_cast<std::uint32_t>(saved_->size()), saved_->data());
            connection().flush();
        }
        TrayInProcess::TearDown();
    }

    // Writes `area` for every desktop, as a panel that set it wrongly would.
    void setWorkArea(const ServerRect& area) {
        xcb_connection_t* c = connection().xcb();
        auto* reply = xcb_get_property_reply(
            c, xcb_get_property(c, 0, connection().root(), workAreaAtom(), XCB_ATOM_CARDINAL, 0, 1024), nullptr);
        std::vector<std::uint32_t> values;
        if (reply && reply->format == 32) {
            const auto* at = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
            values.assign(at, at + xcb_get_property_value_length(reply) / 4);
        }
        std::free(reply);
        saved_ = values;
        if (values.size() < 4) values.resize(4);
        for (std::size_t i = 0; i + 3 < values.size(); i += 4) {
            values[i] = static_cast<std::uint32_t>(area.x);
            values[i + 1] = static_cast<std::uint32_t>(area.y);
            values[i + 2] = static_cast<std::uint32_t>(area.width);
            values[i + 3] = static_cast<std::uint32_t>(area.height);
        }
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, connection().root(), workAreaAtom(), XCB_ATOM_CARDINAL, 32,
                            static_cast<std::uint32_t>(values.size()), values.data());
        connection().flush();
    }
    xcb_atom_t workAreaAtom() { return connection().atoms().workarea; }

    // Waits until the panel of `windowId` is at least 360 x 220 points inside, and its frame
    // lies inside the monitor; else says how it stands.
    ::testing::AssertionResult usable(const std::string& windowId) {
        std::string why = "it is not shown";
        const bool ok = spinUntil([&] {
            QWidget* window = panel(windowId);
            if (!window || !window->windowHandle()) return false;
            const ServerWindow onServer(connection().xcb(), static_cast<xcb_window_t>(window->winId()));
            const auto inside = onServer.inside();
            const auto outside = onServer.outside();
            if (!inside || !outside) return (why = "it is not mapped"), false;
            const double scale = window->windowHandle()->devicePixelRatio();
            if (inside->width < std::lround(360 * scale) || inside->height < std::lround(220 * scale)) {
                return (why = "it is " + text(*inside) + " inside"), false;
            }
            if (!monitor_.contains(*outside)) {
                return (why = "its frame " + text(*outside) + " leaves the monitor " + text(monitor_)), false;
            }
            return true;
        });
        if (ok) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << windowId << ": " << why;
    }

    ServerRect monitor_;
    std::optional<std::vector<std::uint32_t>> saved_;
};

TEST_P(TinyWorkAreaTest, EachWindowKeepsItsMinimumInsideTheMonitor) {
    start("");  // a first start opens the setup window
    EXPECT_TRUE(usable("onboarding"));
    model().show("settings");
    EXPECT_TRUE(usable("settings"));
    model().show("new-app");
    EXPECT_TRUE(usable("new-app"));
}

INSTANTIATE_TEST_SUITE_P(ScreenFit, TinyWorkAreaTest, ::testing::Values(Broken::workAreaProperty, Broken::dockStrut),
                         [](const ::testing::TestParamInfo<Broken>& info) {
                             return info.param == Broken::workAreaProperty ? "workAreaProperty" : "dockStrut";
                         });

}  // namespace
}  // namespace qb::tray::test
