// The tray icon in a real panel: xfce4-panel with its default look (dark) and with its light
// look, on a session bus it shares with the app, as in an Xfce session. Everything is read back
// from the screen's pixels: the mark stands out from the panel by 3:1 at least, turns into the
// coloured mark while the arrange layer is on, and appears when the panel comes after the app
// (the login race).
#include <xcb/xcb.h>

#include <map>

#include "SessionBus.h"
#include "TrayAppFixture.h"
#include "core/look/TrayMark.h"

namespace qb::tray::test {
namespace {

// xfce4-panel's default top panel (its size, icon size and dark mode) holding only the
// notification area, so every pixel on it that is not background belongs to a tray icon.
std::string panelConfig(bool dark) {
    return std::string(R"(<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-panel" version="1.0">
  <property name="configver" type="int" value="2"/>
  <property name="panels" type="array">
    <value type="int" value="1"/>
    <property name="dark-mode" type="bool" value=")") +
           (dark ? "true" : "false") + R"("/>
    <property name="panel-1" type="empty">
      <property name="position" type="string" value="p=6;x=0;y=0"/>
      <property name="length" type="uint" value="100"/>
      <property name="position-locked" type="bool" value="true"/>
      <property name="icon-size" type="uint" value="16"/>
      <property name="size" type="uint" value="26"/>
      <property name="plugin-ids" type="array">
        <value type="int" value="6"/>
      </property>
    </property>
  </property>
  <property name="plugins" type="empty">
    <property name="plugin-6" type="string" value="systray">
      <property name="square-icons" type="bool" value="true"/>
    </property>
  </property>
</channel>
)";
}

struct Pixels {
    int width = 0, height = 0;
    std::vector<look::Rgb> rgb;
    look::Rgb at(int x, int y) const { return rgb[static_cast<std::size_t>(y * width + x)]; }
};

int distance(look::Rgb a, look::Rgb b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b); }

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

class TrayPanelTest : public TrayAppFixture {
protected:
    void SetUp() override {
        if (!x11test::X11TestServer::installed("xfce4-panel")) GTEST_SKIP() << "xfce4-panel is not installed";
        TrayAppFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        const std::string home = home_.string();
        // The bus starts the panel's settings store, which must find the test's configuration.
        bus_ = std::make_unique<x11test::SessionBus>(
            home, std::vector<std::string>{"XDG_CONFIG_HOME=" + home + "/.config", "XDG_DATA_HOME=" + home + "/.local/share",
                                           "XDG_CACHE_HOME=" + home + "/.cache", server().displayEnvironment(),
                                           "NO_AT_BRIDGE=1"});
        extraEnvironment_ = {bus_->environmentEntry(), "NO_AT_BRIDGE=1"};
    }
    void TearDown() override {
        apps_.clear();
        panel_.reset();
        bus_.reset();
        TrayAppFixture::TearDown();
    }

    void startPanel(bool dark) {
        const fs::path folder = home_ / ".config/xfce4/xfconf/xfce-perchannel-xml";
        fs::create_directories(folder);
        writeFile(folder / "xfce4-panel.xml", panelConfig(dark));
        panel_ = std::make_unique<x11test::ChildProcess>(std::vector<std::string>{"xfce4-panel", "--disable-wm-check"},
                                                         environment());
        ASSERT_TRUE(waitUntil([&] { return panelRect().has_value(); }, 30000)) << "xfce4-panel did not show";
    }

    // The panel's window on the root, once it is mapped.
    std::optional<port::Rect> panelRect() {
        xcb_connection_t* c = server().keeper();
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        std::optional<port::Rect> found;
        std::function<void(xcb_window_t, int)> walk = [&](xcb_window_t window, int depth) {
            auto* tree = xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr);
            if (!tree) return;
            const xcb_window_t* children = xcb_query_tree_children(tree);
            for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
                const xcb_window_t child = children[i];
                auto* cls = xcb_get_property_reply(
                    c, xcb_get_property(c, 0, child, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 64), nullptr);
                const std::string name = cls ? std::string(static_cast<const char*>(xcb_get_property_value(cls)),
                                                           static_cast<std::size_t>(xcb_get_property_value_length(cls)))
                                             : "";
                std::free(cls);
                auto* attributes = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, child), nullptr);
                const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
                std::free(attributes);
                auto* geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, child), nullptr);
                auto* at = xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, child, root, 0, 0), nullptr);
                if (viewable && geometry && at && name.rfind("xfce4-panel", 0) == 0 && geometry->width > 200) {
                    found = port::Rect{static_cast<double>(at->dst_x), static_cast<double>(at->dst_y),
                                       static_cast<double>(geometry->width), static_cast<double>(geometry->height)};
                }
                std::free(geometry);
                std::free(at);
                if (depth < 2) walk(child, depth + 1);
            }
            std::free(tree);
        };
        walk(root, 0);
        return found;
    }

    Pixels grab(const port::Rect& r) {
        xcb_connection_t* c = server().keeper();
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        Pixels out;
        out.width = static_cast<int>(r.width);
        out.height = static_cast<int>(r.height);
        auto* image = xcb_get_image_reply(
            c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, root, static_cast<std::int16_t>(r.x), static_cast<std::int16_t>(r.y),
                             static_cast<std::uint16_t>(r.width), static_cast<std::uint16_t>(r.height), ~0u),
            nullptr);
        if (!image) return out;
        // 24-bit depth in 32-bit pixels, blue first.
        const auto* data = xcb_get_image_data(image);
        for (int i = 0; i < out.width * out.height; ++i) {
            out.rgb.push_back({data[4 * i + 2], data[4 * i + 1], data[4 * i]});
        }
        std::free(image);
        return out;
    }

    PanelShot shot() {
        const auto rect = panelRect();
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

    std::unique_ptr<x11test::SessionBus> bus_;
    std::unique_ptr<x11test::ChildProcess> panel_;
};

std::string colour(look::Rgb c) {
    return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b);
}

// The plain mark, standing out from the panel.
bool standsOut(const PanelShot& s) { return !s.hasGreen() && s.contrast() >= 3; }

TEST_F(TrayPanelTest, OnTheDefaultDarkPanelTheMarkStandsOutAndTheLayerShows) {
    startPanel(true);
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
    startPanel(false);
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
    startPanel(true);
    const PanelShot off = iconShows(standsOut);
    EXPECT_GE(off.icon.size(), 20u) << "no icon on the panel\n" << appLog();
    EXPECT_GE(off.contrast(), 3.0) << colour(off.ink()) << " on " << colour(off.background) << "\n" << appLog();
    EXPECT_EQ(terminate(app), std::optional<int>(0)) << appLog() << sanitizerReports();
}

}  // namespace
}  // namespace qb::tray::test
