// The app beside a real panel on a session bus it shares with the app, as in a desktop session:
// xfce4-panel holding only its notification area (dark or light), lxqt-panel holding only its
// status notifier (in one of its themes), or another panel program. What the panels show is read
// back from the screen's pixels, and their windows from the X server.
#pragma once

#include <xcb/xcb.h>

#include <algorithm>
#include <map>
#include <tuple>

#include "SessionBus.h"
#include "TrayAppFixture.h"
#include "core/look/TrayMark.h"

namespace qb::tray::test {

struct Pixels {
    int width = 0, height = 0;
    std::vector<look::Rgb> rgb;
    look::Rgb at(int x, int y) const { return rgb[static_cast<std::size_t>(y * width + x)]; }
    friend bool operator==(const Pixels&, const Pixels&) = default;
};

inline int distance(look::Rgb a, look::Rgb b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b); }

inline std::string colour(look::Rgb c) {
    return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b);
}

// A pixel of an icon on a panel and the panel's own colour on its row.
struct InkPixel {
    int x = 0, y = 0;  // on the root
    look::Rgb shown, behind;
    double contrast() const { return look::contrastRatio(shown, behind); }
};

class PanelFixture : public TrayAppFixture {
protected:
    void SetUp() override {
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

    // xfce4-panel's default top panel (its size, icon size and dark mode) holding only the
    // notification area, so every pixel on it that is not background belongs to a tray icon.
    void startXfcePanel(bool dark) {
        const fs::path folder = home_ / ".config/xfce4/xfconf/xfce-perchannel-xml";
        fs::create_directories(folder);
        writeFile(folder / "xfce4-panel.xml", std::string(R"(<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-panel" version="1.0">
  <property name="configver" type="int" value="2"/>
  <property name="panels" type="array">
    <value type="int" value="1"/>
    <property name="dark-mode" type="bool" value=")") + (dark ? "true" : "false") + R"("/>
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
)");
        panel_ = std::make_unique<x11test::ChildProcess>(std::vector<std::string>{"xfce4-panel", "--disable-wm-check"},
                                                         environment());
        ASSERT_TRUE(waitUntil([&] { return panelRect("xfce4-panel").has_value(); }, 30000)) << "xfce4-panel did not show";
    }

    // lxqt-panel at the top of the screen in `theme` ("ambiance": dark, "light"), holding only
    // its status notifier: it draws the icons that apps hand it over D-Bus, and nothing else.
    void startLxqtPanel(const std::string& theme) {
        const fs::path folder = home_ / ".config/lxqt";
        fs::create_directories(folder);
        writeFile(folder / "lxqt.conf", "[General]\ntheme=" + theme + "\n");
        writeFile(folder / "panel.conf",
                  "[General]\n__userfile__=true\n\n[panel1]\nplugins=statusnotifier\nposition=Top\ndesktop=0\n\n"
                  "[statusnotifier]\ntype=statusnotifier\nalignment=Right\n");
        panel_ = std::make_unique<x11test::ChildProcess>(std::vector<std::string>{"lxqt-panel"}, environment());
        ASSERT_TRUE(waitUntil([&] { return panelRect("lxqt-panel").has_value(); }, 30000)) << "lxqt-panel did not show";
    }

    // Whether a status-notifier host has registered with the watcher on the session bus: an
    // app started from then on hands its icon over D-Bus.
    bool hostRegistered() {
        const auto reply = tool("/usr/bin/gdbus", {"call", "--session", "--dest", "org.kde.StatusNotifierWatcher", "--object-path",
                                                   "/StatusNotifierWatcher", "--method", "org.freedesktop.DBus.Properties.Get",
                                                   "org.kde.StatusNotifierWatcher", "IsStatusNotifierHostRegistered"});
        return reply.exitCode == 0 && reply.stdout.find("true") != std::string::npos;
    }

    // The panel's window on the root (WM_CLASS instance `instance`), once it is mapped.
    std::optional<port::Rect> panelRect(const std::string& instance) {
        const auto found = windowsWhere([&](const WindowFacts& w) { return w.instance.rfind(instance, 0) == 0 && w.frame.width > 200; });
        return found.empty() ? std::nullopt : std::optional<port::Rect>(found.front().frame);
    }

    struct WindowFacts {
        xcb_window_t window = XCB_NONE;
        std::string instance, cls;
        port::Rect frame;  // on the root
        bool docked = false;  // not a child of the root
        bool embeds = false;  // carries _XEMBED_INFO: a tray icon
        bool popup = false;   // override-redirect: a menu, a tooltip
    };
    // The viewable windows down to six levels below the root that `match`.
    std::vector<WindowFacts> windowsWhere(const std::function<bool(const WindowFacts&)>& match) {
        xcb_connection_t* c = server().keeper();
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        const std::string name = "_XEMBED_INFO";
        auto* atom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(name.size()), name.c_str()), nullptr);
        const xcb_atom_t xembed = atom ? atom->atom : XCB_NONE;
        std::free(atom);
        std::vector<WindowFacts> found;
        std::function<void(xcb_window_t, int)> walk = [&](xcb_window_t window, int depth) {
            auto* tree = xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr);
            if (!tree) return;
            const xcb_window_t* children = xcb_query_tree_children(tree);
            for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
                WindowFacts w;
                w.window = children[i];
                w.docked = depth > 0;
                auto* cls = xcb_get_property_reply(
                    c, xcb_get_property(c, 0, w.window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 64), nullptr);
                if (cls) {
                    const std::string both(static_cast<const char*>(xcb_get_property_value(cls)),
                                           static_cast<std::size_t>(xcb_get_property_value_length(cls)));
                    w.instance = both.substr(0, both.find('\0'));
                    if (both.find('\0') != std::string::npos) w.cls = std::string(both.c_str() + both.find('\0') + 1);
                }
                std::free(cls);
                auto* info = xcb_get_property_reply(c, xcb_get_property(c, 0, w.window, xembed, XCB_GET_PROPERTY_TYPE_ANY, 0, 2),
                                                    nullptr);
                w.embeds = info && info->type != XCB_NONE;
                std::free(info);
                auto* attributes = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w.window), nullptr);
                const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
                w.popup = attributes && attributes->override_redirect;
                std::free(attributes);
                auto* geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, w.window), nullptr);
                auto* at = xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, w.window, root, 0, 0), nullptr);
                if (geometry && at) {
                    w.frame = port::Rect{static_cast<double>(at->dst_x), static_cast<double>(at->dst_y),
                                         static_cast<double>(geometry->width), static_cast<double>(geometry->height)};
                }
                if (viewable && geometry && at && match(w)) found.push_back(w);
                std::free(geometry);
                std::free(at);
                if (depth < 6) walk(w.window, depth + 1);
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

    // The icons on a panel that holds nothing else: on each row of the panel's window (a
    // gradient runs from top to bottom), the pixels that differ from the row's most common
    // colour, inside the panel's edge lines.
    std::vector<InkPixel> inkOn(const port::Rect& panel) {
        const Pixels pixels = grab(panel);
        std::vector<InkPixel> out;
        for (int y = 2; y < pixels.height - 2; ++y) {
            std::map<std::tuple<int, int, int>, int> counts;
            for (int x = 0; x < pixels.width; ++x) ++counts[{pixels.at(x, y).r, pixels.at(x, y).g, pixels.at(x, y).b}];
            const auto most = std::max_element(counts.begin(), counts.end(),
                                               [](const auto& a, const auto& b) { return a.second < b.second; });
            const look::Rgb behind{static_cast<std::uint8_t>(std::get<0>(most->first)),
                                   static_cast<std::uint8_t>(std::get<1>(most->first)),
                                   static_cast<std::uint8_t>(std::get<2>(most->first))};
            for (int x = 2; x < pixels.width - 2; ++x) {
                if (distance(pixels.at(x, y), behind) > 30) {
                    out.push_back({static_cast<int>(panel.x) + x, static_cast<int>(panel.y) + y, pixels.at(x, y), behind});
                }
            }
        }
        return out;
    }

    // Where to click the app's icon once it shows: the middle of the icon drawn on a panel that
    // holds no other (`panelInstance`, a status-notifier host), or of our icon docked
    // in an XEmbed tray (no panel named). Nullopt when none showed.
    std::optional<std::pair<int, int>> iconSpot(const std::string& panelInstance) {
        std::optional<std::pair<int, int>> spot;
        waitUntil([&] {
            if (panelInstance.empty()) {
                const auto icons = windowsWhere([](const WindowFacts& w) { return w.embeds && w.docked; });
                if (icons.size() == 1) {
                    const port::Rect& r = icons.front().frame;
                    spot = {static_cast<int>(r.x + r.width / 2), static_cast<int>(r.y + r.height / 2)};
                }
                return spot.has_value();
            }
            const auto panel = panelRect(panelInstance);
            const std::vector<InkPixel> ink = panel ? iconIn(inkOn(*panel)) : std::vector<InkPixel>{};
            if (ink.size() < 20) return false;
            int left = ink.front().x, right = left, top = ink.front().y, bottom = top;
            for (const InkPixel& p : ink) {
                left = std::min(left, p.x), right = std::max(right, p.x), top = std::min(top, p.y), bottom = std::max(bottom, p.y);
            }
            spot = {(left + right) / 2, (top + bottom) / 2};
            return true;
        }, 30000);
        return spot;
    }

    // Right-clicks at `spot` through the X server and waits for a menu to map there: a new
    // override-redirect window of a menu's size (a tooltip is smaller).
    std::optional<WindowFacts> rightClickOpensMenu(std::pair<int, int> spot) {
        const auto menus = [&] {
            return windowsWhere([](const WindowFacts& w) { return w.popup && !w.docked && w.frame.height >= 80; });
        };
        std::vector<xcb_window_t> before;
        for (const WindowFacts& w : menus()) before.push_back(w.window);
        const auto clicked = tool("/usr/bin/xdotool", {"mousemove", std::to_string(spot.first), std::to_string(spot.second),
                                                       "click", "3"});
        EXPECT_EQ(clicked.exitCode, 0) << clicked.stderr;
        std::optional<WindowFacts> opened;
        waitUntil([&] {
            for (const WindowFacts& w : menus()) {
                if (std::find(before.begin(), before.end(), w.window) == before.end()) opened = w;
            }
            return opened.has_value();
        }, 15000);
        return opened;
    }

    // The icon among the ink: the run of columns holding most of it, where four bare columns
    // end a run (a panel's handle or separator stands a little apart from the icons; the gaps
    // inside a mark are narrower).
    static std::vector<InkPixel> iconIn(const std::vector<InkPixel>& ink) {
        std::map<int, int> columns;
        for (const InkPixel& p : ink) ++columns[p.x];
        int bestFrom = 0, bestTo = -1, bestCount = 0, from = 0, to = -1, count = 0;
        for (const auto& [x, n] : columns) {
            if (x - to > 4) from = x, count = 0;
            to = x;
            count += n;
            if (count > bestCount) bestFrom = from, bestTo = to, bestCount = count;
        }
        std::vector<InkPixel> out;
        for (const InkPixel& p : ink) {
            if (p.x >= bestFrom && p.x <= bestTo) out.push_back(p);
        }
        return out;
    }

    // The docked icon against the panel behind it. Panels make room for an icon by moving
    // their other items, so the panel's own pixels are read beside the icon, row by row (a
    // gradient runs from top to bottom): the most common colour within 48 pixels on either side.
    // The icon's pixels that differ from it are the mark.
    struct Reading {
        int ink = 0;
        double contrast = 0;  // the median over the mark's pixels (its antialiased rim is lower)
        look::Rgb mark, behind;
    };
    Reading reading(const std::string& windowClass) {
        Reading out;
        const auto icons = windowsWhere([](const WindowFacts& w) { return w.embeds && w.docked; });
        const auto panels = windowsWhere([&](const WindowFacts& w) { return w.cls == windowClass && w.frame.width > 200; });
        for (const auto& icon : icons) {
            for (const auto& panel : panels) {
                const port::Rect& r = icon.frame;
                const port::Rect& p = panel.frame;
                if (r.x < p.x || r.y < p.y || r.x + r.width > p.x + p.width || r.y + r.height > p.y + p.height) continue;
                const double left = std::max(p.x, r.x - 48), right = std::min(p.x + p.width, r.x + r.width + 48);
                const Pixels strip = grab(port::Rect{left, r.y, right - left, r.height});
                if (strip.rgb.empty()) continue;
                const int iconFrom = static_cast<int>(r.x - left), iconTo = iconFrom + static_cast<int>(r.width);
                std::vector<std::tuple<double, look::Rgb, look::Rgb>> ink;
                for (int y = 0; y < strip.height; ++y) {
                    std::map<std::tuple<int, int, int>, int> counts;
                    for (int x = 0; x < strip.width; ++x) {
                        if (x < iconFrom || x >= iconTo) ++counts[{strip.at(x, y).r, strip.at(x, y).g, strip.at(x, y).b}];
                    }
                    if (counts.empty()) continue;
                    const auto most = std::max_element(counts.begin(), counts.end(),
                                                       [](const auto& a, const auto& b) { return a.second < b.second; });
                    const look::Rgb behind{static_cast<std::uint8_t>(std::get<0>(most->first)),
                                           static_cast<std::uint8_t>(std::get<1>(most->first)),
                                           static_cast<std::uint8_t>(std::get<2>(most->first))};
                    for (int x = iconFrom; x < iconTo; ++x) {
                        const look::Rgb shown = strip.at(x, y);
                        if (distance(shown, behind) > 30) ink.emplace_back(look::contrastRatio(shown, behind), shown, behind);
                    }
                }
                if (ink.empty()) continue;
                std::sort(ink.begin(), ink.end(), [](const auto& a, const auto& b) { return std::get<0>(a) < std::get<0>(b); });
                const auto& median = ink[ink.size() / 2];
                out = {static_cast<int>(ink.size()), std::get<0>(median), std::get<1>(median), std::get<2>(median)};
            }
        }
        return out;
    }

    // tint2 at the top of the screen with an opaque panel of `background` ("#202020") holding
    // only its XEmbed tray, which names no colour for its icons; once its tray is up.
    void startTint2(const std::string& background) {
        const fs::path rc = home_ / ".config/tint2/tint2rc";
        fs::create_directories(rc.parent_path());
        writeFile(rc, "panel_items = S\npanel_position = top center horizontal\npanel_size = 100% 30\n"
                      "rounded = 0\nborder_width = 0\nbackground_color = " + background + " 100\n"
                      "border_color = " + background + " 100\npanel_background_id = 1\n"
                      "systray_padding = 4 2 4\nsystray_background_id = 0\nsystray_icon_size = 22\n");
        panel_ = std::make_unique<x11test::ChildProcess>(std::vector<std::string>{"tint2", "-c", rc.string()}, environment());
        ASSERT_TRUE(waitUntil([&] { return trayOwned() && panelRect("tint2").has_value(); }, 30000)) << "tint2 did not show";
    }

    // The screen's background (the root window's) in one colour while it lives; the server's
    // own pattern again after.
    class RootColour {
    public:
        RootColour(xcb_connection_t* c, std::uint32_t pixel) : c_(c) {
            root_ = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
            xcb_change_window_attributes(c_, root_, XCB_CW_BACK_PIXEL, &pixel);
            xcb_clear_area(c_, 0, root_, 0, 0, 0, 0);
            xcb_flush(c_);
        }
        ~RootColour() {
            const std::uint32_t none = XCB_BACK_PIXMAP_NONE;
            xcb_change_window_attributes(c_, root_, XCB_CW_BACK_PIXMAP, &none);
            xcb_clear_area(c_, 0, root_, 0, 0, 0, 0);
            xcb_flush(c_);
        }
        RootColour(const RootColour&) = delete;
        RootColour& operator=(const RootColour&) = delete;

    private:
        xcb_connection_t* c_;
        xcb_window_t root_ = XCB_NONE;
    };

    bool trayOwned() {
        xcb_connection_t* c = server().keeper();
        const std::string name = "_NET_SYSTEM_TRAY_S0";
        auto* atom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(name.size()), name.c_str()), nullptr);
        const xcb_atom_t selection = atom ? atom->atom : XCB_NONE;
        std::free(atom);
        auto* owner = xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr);
        const bool owned = owner && owner->owner != XCB_NONE;
        std::free(owner);
        return owned;
    }

    std::unique_ptr<x11test::SessionBus> bus_;
    std::unique_ptr<x11test::ChildProcess> panel_;
};

}  // namespace qb::tray::test

