// The app's windows at the screen scales desktops set: Xft.dpi 120 and 144 (what Xfce's and KDE's
// DPI fields and GNOME's text scale write) and QT_SCALE_FACTOR=1.5. The built QuillbayMenu runs
// black-box on a fresh home; the setup window it opens at its first start and the Settings a
// second start opens keep their sizes in points (so in the screen's pixels they grow with the
// scale) where the screen has room, centred on the screen with the window manager's frame and
// whole inside it, as X has them.
#include "ServerWindow.h"
#include "TrayAppFixture.h"

namespace qb::tray::test {
namespace {

struct Scale {
    std::string name;
    std::string xftDpi;         // the Xft.dpi resource; empty: none
    std::string qtScaleFactor;  // QT_SCALE_FACTOR in the app's environment; empty: none
    double factor;              // device pixels per point that gives
};

void PrintTo(const Scale& scale, std::ostream* out) { *out << scale.name; }

// A first start: the setup window opens.
constexpr const char* firstStartConfig =
    "version = 1\n"
    "\n"
    "[general]\n"
    "check_for_updates = false\n";

class AppWindowsScaleTest : public TrayAppFixture, public ::testing::WithParamInterface<Scale> {
protected:
    void SetUp() override {
        TrayAppFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        writeFile(configPath(), firstStartConfig);
        if (!GetParam().xftDpi.empty()) server().setResources("Xft.dpi:\t" + GetParam().xftDpi + "\n");
        if (!GetParam().qtScaleFactor.empty()) extraEnvironment_.push_back("QT_SCALE_FACTOR=" + GetParam().qtScaleFactor);
    }
    void TearDown() override {
        apps_.clear();
        if (x11test::X11TestServer::shared()) server().setResources("");
        TrayAppFixture::TearDown();
    }

    // Waits until the window titled `title` is at its size in points (the left monitor, 1280 x
    // 1080 with no panels, less the window manager's frame and 16 points at most), centred on
    // that monitor with its frame; the frame it had last.
    ::testing::AssertionResult placed(const std::string& title, double width, double height) {
        const double s = GetParam().factor;
        ServerRect inside{}, outside{};
        port::Rect want{};
        // At a fractional scale Qt reaches only some pixels (at 1.5 every other one) and rounds a
        // managed window's half pixels to even: two pixels either way.
        constexpr double slack = 2;
        const bool ok = poll([&] {
            const std::string window = windowTitled(title);
            if (window.empty()) return false;
            x11test::ManagerBarrier barrier(connection());
            if (!waitUntil([&] { return barrier.answered(); })) return false;
            const ServerWindow onServer(connection().xcb(), static_cast<xcb_window_t>(std::stoul(window)));
            const auto in = onServer.inside();
            const auto out = onServer.outside();
            if (!in || !out) return false;
            inside = *in;
            outside = *out;
            const double frameWidth = outside.width - inside.width, frameHeight = outside.height - inside.height;
            want = {0, 0, std::min(1280 - 16 * s - frameWidth, width * s), std::min(1080 - 16 * s - frameHeight, height * s)};
            return std::abs(inside.width - want.width) <= slack && std::abs(inside.height - want.height) <= slack &&
                   std::abs(outside.x + outside.width / 2.0 - 640) <= slack &&
                   std::abs(outside.y + outside.height / 2.0 - 540) <= slack && ServerRect{0, 0, 1280, 1080}.contains(outside);
        }, 30000);
        if (ok) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << title << " is at " << text(inside) << " in a frame at " << text(outside)
                                             << ", wanted " << want.width << "x" << want.height
                                             << " centred with its frame on the 1280x1080 monitor\n"
                                             << appLog();
    }
};

TEST_P(AppWindowsScaleTest, TheSetupAndSettingsWindowsKeepTheirSizesInPointsCentredOnTheScreen) {
    AppProcess& app = startApp();
    EXPECT_TRUE(placed("Quillbay", 760, 674));
    // A second start opens Settings in the running app.
    AppProcess& again = startApp(false);
    EXPECT_EQ(again.waitForExit(30000), std::optional<int>(0)) << appLog();
    EXPECT_TRUE(placed("Settings", 720, 620));
    EXPECT_EQ(terminate(app), std::optional<int>(0)) << appLog() << sanitizerReports();
}

INSTANTIATE_TEST_SUITE_P(ScreenScale, AppWindowsScaleTest,
                         ::testing::Values(Scale{"xft96", "96", "", 1}, Scale{"xft120", "120", "", 1.25},
                                           Scale{"xft144", "144", "", 1.5}, Scale{"qtscale150", "", "1.5", 1.5}),
                         [](const ::testing::TestParamInfo<Scale>& info) { return info.param.name; });

}  // namespace
}  // namespace qb::tray::test
