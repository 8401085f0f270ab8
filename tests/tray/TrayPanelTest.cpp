// The tray icon in real panels: xfce4-panel with its default look (dark) and with its light
// look, and the stock tint2, lxpanel and IceWM taskbar, which name no colour for their icons;
// each on a session bus it shares with the app, as in a desktop session. Everything is read
// back from the screen's pixels: the mark stands out from the panel behind it by 3:1 at least
// (also once a window that covered the panel while the icon docked has gone, under compositing
// managers too), turns into the coloured mark while the arrange layer is on, and appears when
// the panel comes after the app (the login race).
#include <chrono>

#include "PanelFixture.h"

namespace qb::tray::test {
namespace {

// What the panel shows: its background (its most common colour) and the tray icon on it (the
// pixels that differ from the background).
struct PanelShot {
    look::Rgb background;
    std::vector<look::Rgb> icon;
    // The icon's colour that stands out most from the background.
    look::Rgb ink() const {
        look::Rgb best = background;
        for (const auto& p : icon) {
            if (look::contrastRatio(p, background) > look::contrastRatio(best, background)) best = p;
        }
        return best;
    }
    double contrast() const { return look::contrastRatio(ink(), background); }
    bool hasGreen() const {
        return std::any_of(icon.begin(), icon.end(), [](look::Rgb p) { return p.g > p.r + 60 && p.g > p.b + 40; });
    }
};

class TrayPanelTest : public PanelFixture {
protected:
    void SetUp() override {
        if (!x11test::X11TestServer::installed("xfce4-panel")) GTEST_SKIP() << "xfce4-panel is not installed";
        PanelFixture::SetUp();
    }

    PanelShot shot() {
        const auto rect = panelRect("xfce4-panel");
        if (!rect) return {};
        const Pixels pixels = grab(*rect);
        std::map<std::tuple<int, int, int>, int> counts;
        for (const auto& p : pixels.rgb) ++counts[{p.r, p.g, p.b}];
        PanelShot out;
        int most = 0;
        for (const auto& [colour, count] : counts) {
            if (count <= most) continue;
            most = count;
            out.background = {static_cast<std::uint8_t>(std::get<0>(colour)), static_cast<std::uint8_t>(std::get<1>(colour)),
                              static_cast<std::uint8_t>(std::get<2>(colour))};
        }
        // The panel's edges are lines of their own colour; the icon sits inside them.
        for (int y = 2; y < pixels.height - 2; ++y) {
            for (int x = 2; x < pixels.width - 2; ++x) {
                if (distance(pixels.at(x, y), out.background) > 30) out.icon.push_back(pixels.at(x, y));
            }
        }
        return out;
    }

    // Waits until an icon shows on the panel and `done` holds for it; the last look either way
    // (drawn icons start as a bare window, so the first look may show it still empty).
    PanelShot iconShows(const std::function<bool(const PanelShot&)>& done, int timeoutMs = 30000) {
        PanelShot seen;
        waitUntil([&] {
            seen = shot();
            return seen.icon.size() >= 20 && done(seen);
        }, timeoutMs);
        return seen;
    }
};

// The plain mark, standing out from the panel.
bool standsOut(const PanelShot& s) { return !s.hasGreen() && s.contrast() >= 3; }

TEST_F(TrayPanelTest, OnTheDefaultDarkPanelTheMarkStandsOutAndTheLayerShows) {
    startXfcePanel(true);
    AppProcess& app = startApp();
    const PanelShot off = iconShows(standsOut);
    EXPECT_LT(look::luminance(off.background), 0.1) << colour(off.background);  // the panel is dark
    EXPECT_GE(off.contrast(), 3.0) << colour(off.ink()) << " on " << colour(off.background) << "\n" << appLog();

    // The arrange layer's chord: the coloured mark while the layer is on, the plain one after.
    typeChord("ctrl+alt+super+space");
    EXPECT_TRUE(iconShows([](const PanelShot& s) { return s.hasGreen(); }, 15000).hasGreen()) << appLog();
    typeChord("Escape");
    EXPECT_TRUE(standsOut(iconShows(standsOut, 15000))) << appLog();
    EXPECT_EQ(terminate(app), std::optional<int>(0)) << appLog() << sanitizerReports();
}

TEST_F(TrayPanelTest, OnALightPanelTheMarkStandsOut) {
    startXfcePanel(false);
    AppProcess& app = startApp();
    const PanelShot off = iconShows(standsOut);
    EXPECT_GT(look::luminance(off.background), 0.5) << colour(off.background);  // the panel is light
    EXPECT_GE(off.contrast(), 3.0) << colour(off.ink()) << " on " << colour(off.background) << "\n" << appLog();
    EXPECT_EQ(terminate(app), std::optional<int>(0)) << appLog() << sanitizerReports();
}

TEST_F(TrayPanelTest, WithoutATrayANoticeSaysHowToReachSettings) {
    x11test::ChildProcess notices(std::vector<std::string>{QB_FAKE_NOTIFICATIONS}, environment(), true);
    ASSERT_EQ(notices.readLine(10000), std::optional<std::string>("ready"));
    AppProcess& app = startApp();
    // No panel comes: after its grace the app says so, once, naming the launcher.
    EXPECT_EQ(notices.readLine(30000),
              std::optional<std::string>("Quillbay runs without a tray icon\tThis desktop shows no tray. Open "
                                         "Quillbay from your applications to reach its Settings."))
        << appLog();
    EXPECT_EQ(terminate(app), std::optional<int>(0)) << appLog() << sanitizerReports();
}

TEST_F(TrayPanelTest, TheIconAppearsWhenThePanelComesAfterTheApp) {
    AppProcess& app = startApp();
    // The session's panel starts 4 s after the app, which keeps running without a tray.
    EXPECT_EQ(app.waitForExit(4000), std::nullopt) << appLog();
    startXfcePanel(true);
    const PanelShot off = iconShows(standsOut);
    EXPECT_GE(off.icon.size(), 20u) << "no icon on the panel\n" << appLog();
    EXPECT_GE(off.contrast(), 3.0) << colour(off.ink()) << " on " << colour(off.background) << "\n" << appLog();
    EXPECT_EQ(terminate(app), std::optional<int>(0)) << appLog() << sanitizerReports();
}

// Panels as they come with their packages, which name no colour for their icons: tint2 (a black
// panel), lxpanel (a grey gradient) and IceWM's taskbar (light grey, the window manager's own).
struct StockPanel {
    std::string name;
    std::vector<std::string> command;  // none: the window manager's own taskbar
    std::string windowClass;           // the class in the panel window's WM_CLASS
};

void PrintTo(const StockPanel& panel, std::ostream* out) { *out << panel.name; }

class StockPanelTest : public TrayPanelTest, public ::testing::WithParamInterface<StockPanel> {
protected:
    void SetUp() override {
        const StockPanel& panel = GetParam();
        const bool icewm = x11test::X11TestServer::windowManager() == "icewm";
        // IceWM's taskbar holds the tray while IceWM runs, and only then.
        if (panel.command.empty() != icewm) GTEST_SKIP() << panel.name << " runs under another window manager";
        if (!panel.command.empty() && !x11test::X11TestServer::installed(panel.command.front())) {
            GTEST_SKIP() << panel.name << " is not installed";
        }
        TrayPanelTest::SetUp();
    }
    void TearDown() override {
        apps_.clear();
        stockPanel_.reset();
        TrayPanelTest::TearDown();
    }

    // A window of the panel and what it showed.
    struct Shot {
        port::Rect frame;
        Pixels pixels;
        friend bool operator==(const Shot&, const Shot&) = default;
    };
    std::vector<Shot> panelShots(const std::string& windowClass) {
        std::vector<Shot> out;
        for (const auto& w : windowsWhere([&](const WindowFacts& w) { return w.cls == windowClass && w.frame.width > 200; })) {
            out.push_back({w.frame, grab(w.frame)});
        }
        return out;
    }

    // Starts the panel (unless it is the window manager's own) and waits until its tray is up
    // and it has finished drawing (two looks alike).
    ::testing::AssertionResult panelShows() {
        const StockPanel& panel = GetParam();
        if (!panel.command.empty()) stockPanel_ = std::make_unique<x11test::ChildProcess>(panel.command, environment());
        std::vector<Shot> before;
        if (waitUntil([&] {
                if (!trayOwned()) return false;
                std::vector<Shot> now = panelShots(panel.windowClass);
                const bool settled = !now.empty() && now == before;
                before = std::move(now);
                return settled;
            }, 30000)) {
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << panel.name << " did not show";
    }

    // Waits until the app's mark on the panel stands out from it by 3:1, then ends the app.
    void markStandsOut(AppProcess& app) {
        const StockPanel& panel = GetParam();
        Reading seen;
        waitUntil([&] {
            seen = reading(panel.windowClass);
            return seen.ink >= 20 && seen.contrast >= 3;
        }, 30000);
        EXPECT_GE(seen.ink, 20) << "no icon on " << panel.name << "\n" << appLog();
        EXPECT_GE(seen.contrast, 3.0) << colour(seen.mark) << " on " << colour(seen.behind) << " (" << seen.ink << " pixels)\n"
                                      << appLog();
        EXPECT_EQ(terminate(app), std::optional<int>(0)) << appLog() << sanitizerReports();
    }

    std::unique_ptr<x11test::ChildProcess> stockPanel_;
};

TEST_P(StockPanelTest, TheMarkStandsOutFromThePanelBehindIt) {
    ASSERT_TRUE(panelShows());
    AppProcess& app = startApp();
    markStandsOut(app);
}

// A window over the panel while the icon docks, gone a few seconds later: a login splash, say.
// Under a compositor the panel is not exposed again when it goes (its pixels were kept), so the
// mark must come from the panel itself, not from what covered it.
TEST_P(StockPanelTest, TheMarkStandsOutOnceAWindowThatCoveredThePanelGoes) {
    const StockPanel& panel = GetParam();
    ASSERT_TRUE(panelShows());
    const auto panels = windowsWhere([&](const WindowFacts& w) { return w.cls == panel.windowClass && w.frame.width > 200; });
    ASSERT_FALSE(panels.empty());
    const port::Rect under = panels.front().frame;

    // A white window over the whole width of the panel, 100 pixels taller; on screen once the
    // panel's middle shows white.
    xcb_connection_t* c = server().keeper();
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t splash = xcb_generate_id(c);
    const std::uint32_t values[] = {screen->white_pixel, 1};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, splash, screen->root, 0, static_cast<std::int16_t>(std::max(0.0, under.y - 50)),
                      screen->width_in_pixels, static_cast<std::uint16_t>(under.height + 100), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
    xcb_map_window(c, splash);
    xcb_flush(c);
    struct Gone {
        xcb_connection_t* c;
        xcb_window_t window;
        ~Gone() {
            xcb_destroy_window(c, window);
            xcb_flush(c);
        }
    };
    std::optional<Gone> goes(std::in_place, c, splash);
    const port::Rect middle{under.x + under.width / 2, under.y + under.height / 2, 1, 1};
    ASSERT_TRUE(waitUntil([&] { return grab(middle).rgb == std::vector<look::Rgb>{{255, 255, 255}}; })) << "the splash never showed";

    AppProcess& app = startApp();
    ASSERT_TRUE(waitUntil([&] { return !windowsWhere([](const WindowFacts& w) { return w.embeds && w.docked; }).empty(); }, 30000))
        << "the icon never docked\n" << appLog();
    // The splash's life: the app looks at the panel when its icon docks and shows, and a
    // little later again.
    const auto gone = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    waitUntil([&] { return std::chrono::steady_clock::now() >= gone; }, 10000);
    goes.reset();

    markStandsOut(app);
}

// The window manager takes the app's windows into frames of its own as a tray takes the icon
// into its panel, and each of them carries the embedding property Qt gives every window: only
// the icon's own window says where the mark sits. A dark tint2 panel over a white screen, with
// the setup window, Settings and the new-web-app form opened after the icon docked.
class TrayPanelWindowsTest : public PanelFixture {
protected:
    void SetUp() override {
        if (!x11test::X11TestServer::installed("tint2")) GTEST_SKIP() << "tint2 is not installed";
        PanelFixture::SetUp();
    }
};

TEST_F(TrayPanelWindowsTest, TheMarkIsReadAgainstThePanelWhileTheAppsWindowsAreOpen) {
    xcb_connection_t* c = server().keeper();
    const RootColour white(c, xcb_setup_roots_iterator(xcb_get_setup(c)).data->white_pixel);
    ASSERT_NO_FATAL_FAILURE(startTint2("#202020"));
    fs::remove(configPath());  // a first start: the setup window opens
    AppProcess& app = startApp();
    ASSERT_TRUE(waitUntil([&] { return !windowsWhere([](const WindowFacts& w) { return w.embeds && w.docked && w.frame.width < 64; }).empty(); }, 30000))
        << "the icon never docked\n" << appLog();
    const auto framed = [&] {
        return windowsWhere([](const WindowFacts& w) { return w.cls == "Quillbay" && w.docked && w.frame.width > 100; }).size();
    };
    ASSERT_TRUE(waitUntil([&] { return framed() == 1; }, 30000)) << "the setup window never showed\n" << appLog();
    // Started again, the app opens Settings; its chord opens the form.
    AppProcess& again = startApp(false);
    EXPECT_EQ(again.waitForExit(30000), std::optional<int>(0)) << appLog();
    ASSERT_TRUE(waitUntil([&] { return framed() == 2; }, 30000)) << "Settings never showed\n" << appLog();
    typeChord("ctrl+alt+super+n");
    ASSERT_TRUE(waitUntil([&] { return framed() == 3; }, 30000)) << "the form never showed\n" << appLog();
    // The app has handled the manager's framing of all three once it answers.
    ASSERT_EQ(quillbay({"ping"}).stdout, "ok\n");

    Reading seen;
    waitUntil([&] {
        seen = reading("Tint2");
        return seen.ink >= 20 && seen.contrast >= 3;
    }, 30000);
    EXPECT_GE(seen.ink, 20) << "no icon on tint2\n" << appLog();
    EXPECT_LT(look::luminance(seen.behind), 0.1) << colour(seen.behind);
    EXPECT_GE(seen.contrast, 3.0) << colour(seen.mark) << " on " << colour(seen.behind) << " (" << seen.ink << " pixels)\n"
                                  << appLog();
    EXPECT_EQ(terminate(app), std::optional<int>(0)) << appLog() << sanitizerReports();
}

INSTANTIATE_TEST_SUITE_P(TrayPanel, StockPanelTest,
                         ::testing::Values(StockPanel{"tint2", {"tint2"}, "Tint2"},
                                           StockPanel{"lxpanel", {"lxpanel"}, "lxpanel"},
                                           StockPanel{"icewm", {}, "TaskBar"}),
                         [](const ::testing::TestParamInfo<StockPanel>& info) { return info.param.name; });

}  // namespace
}  // namespace qb::tray::test
