// The arrange layer toggled by its chord on the real server: the panel appears on the screen of
// the focused window, a ring sits on every window, and the focused client keeps the focus.
#include <QColor>
#include <QDir>
#include <QImage>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

#include <xcb/xcb.h>

#include <algorithm>
#include <memory>

#include "EngineFixture.h"
#include "X11TestServer.h"
#include "core/tile/TileGeometry.h"
#include "core/tile/TileSlot.h"
#include "engine/TileOverlay.h"
#include "ui/chrome/ChromeLook.h"
#include "ui/overlay/QtOverlays.h"

namespace qb::x11it {
namespace {

using port::SurfaceKind;
using x11test::X11TestServer;

class OverlayLayerTest : public EngineFixture {
protected:
    void SetUp() override {
        std::string whyNot;
        auto* server = EngineRig::server(whyNot);
        if (!server) {
            const char* ci = std::getenv("CI");
            if (ci && std::string_view(ci) == "true") FAIL() << "X11 test server unavailable: " << whyNot;
            GTEST_SKIP() << "X11 test server unavailable: " << whyNot;
        }
        rig = std::make_unique<EngineRig>(*server, [this](linux_desktop::LinuxDesktop& desktop) {
            qt = std::make_unique<ui::QtOverlays>(desktop.x11().screens());
            return qt.get();
        });
    }
    void TearDown() override {
        if (qt) qt->unbind();
        rig.reset();
        qt.reset();
    }
    AppModel& startLayer() {
        AppModel& model = rig->start(config);
        qt->bind(model.overlay());
        return model;
    }

    std::vector<ui::QtOverlays::Live> visible(SurfaceKind kind) {
        std::vector<ui::QtOverlays::Live> out;
        for (const auto& l : qt->live()) {
            if (l.kind == kind && l.window->isVisible()) out.push_back(l);
        }
        return out;
    }
    // Where the server has the window (top-left, root coordinates), when it is mapped.
    std::optional<QRect> onServer(QWidget* window) {
        xcb_connection_t* c = rig->connection().xcb();
        const auto id = static_cast<xcb_window_t>(window->winId());
        auto* attrs = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, id), nullptr);
        const bool viewable = attrs && attrs->map_state == XCB_MAP_STATE_VIEWABLE;
        free(attrs);
        if (!viewable) return std::nullopt;
        auto* geo = xcb_get_geometry_reply(c, xcb_get_geometry(c, id), nullptr);
        if (!geo) return std::nullopt;
        auto* at = xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, id, geo->root, 0, 0), nullptr);
        QRect r(at ? at->dst_x : 0, at ? at->dst_y : 0, geo->width, geo->height);
        free(at);
        free(geo);
        return r;
    }

    // The screen's pixels in a rectangle of the root window (top-left, root coordinates), as
    // the server shows them; empty when they cannot be read.
    QImage screenPixels(const QRect& r) {
        xcb_connection_t* c = rig->connection().xcb();
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        auto* reply = xcb_get_image_reply(c,
                                          xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, static_cast<std::int16_t>(r.x()),
                                                        static_cast<std::int16_t>(r.y()), static_cast<std::uint16_t>(r.width()),
                                                        static_cast<std::uint16_t>(r.height()), ~0u),
                                          nullptr);
        if (!reply) return {};
        QImage image;
        if (reply->depth == 24 && xcb_get_image_data_length(reply) >= r.width() * r.height() * 4) {
            image = QImage(xcb_get_image_data(reply), r.width(), r.height(), r.width() * 4, QImage::Format_RGB32).copy();
        }
        free(reply);
        return image;
    }
    // Of these windows, the one highest in the root's stacking order.
    xcb_window_t stackedTop(const std::vector<xcb_window_t>& windows) {
        xcb_connection_t* c = rig->connection().xcb();
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        auto* tree = xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr);
        if (!tree) return XCB_NONE;
        xcb_window_t top = XCB_NONE;
        const xcb_window_t* children = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {  // bottom to top
            if (std::find(windows.begin(), windows.end(), children[i]) != windows.end()) top = children[i];
        }
        free(tree);
        return top;
    }
    // Some pixel of the strip has the colour (within 24 on each channel).
    bool shows(const QRect& strip, const QColor& colour) {
        const QImage image = screenPixels(strip);
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor p = image.pixelColor(x, y);
                if (std::abs(p.red() - colour.red()) <= 24 && std::abs(p.green() - colour.green()) <= 24 &&
                    std::abs(p.blue() - colour.blue()) <= 24) {
                    return true;
                }
            }
        }
        return false;
    }

    std::unique_ptr<ui::QtOverlays> qt;
};

TEST_F(OverlayLayerTest, ChordShowsPanelOnTheFocusedScreenAndRingsWithoutTakingFocus) {
    RigClient* left = rig->openClient({"--title", "Left", "--geometry", "500x400+100+100"});
    RigClient* right = rig->openClient({"--title", "Right", "--geometry", "500x300+1500+150"});
    ASSERT_TRUE(left && right);
    AppModel& model = startLayer();
    ASSERT_TRUE(rig->activate(*right));
    const xcb_window_t focus = rig->inputFocus();

    rig->chord("ctrl+opt+cmd+space");
    ASSERT_TRUE(rig->waitUntil([&] { return model.arrangeLayer() && visible(SurfaceKind::panel).size() == 1; }));
    QWidget* panel = visible(SurfaceKind::panel)[0].window;
    ASSERT_TRUE(rig->waitUntil([&] { return onServer(panel).has_value(); })) << "the panel was never mapped";
    // The right monitor (1280, 0, 1280, 720): 1080 wide, centred, its bottom 28 above the bottom.
    const Frame area = rig->usableArea(2);
    const QRect placed = *onServer(panel);
    EXPECT_EQ(placed.size(), QSize(1080, 420));
    EXPECT_NEAR(placed.center().x(), area.x + area.width / 2, 1);
    EXPECT_NEAR(placed.bottom() + 1, area.y + area.height - 28, 1);

    // A ring on each window, the focused one grown by 5 on every side.
    ASSERT_TRUE(rig->waitUntil([&] { return visible(SurfaceKind::ring).size() == 2; }));
    const Frame rightFrame = *rig->frameOf(*right);
    bool grown = false;
    for (const auto& ring : visible(SurfaceKind::ring)) {
        ASSERT_TRUE(rig->waitUntil([&] { return onServer(ring.window).has_value(); }));
        const QRect r = *onServer(ring.window);
        if (std::abs(r.x() - (rightFrame.x - 5)) <= 1 && std::abs(r.width() - (rightFrame.width + 10)) <= 1) grown = true;
    }
    EXPECT_TRUE(grown) << "no ring around " << describe(rightFrame);

    // Through a refresh of the panel the focused client keeps the focus.
    ASSERT_TRUE(rig->waitUntil([&] { return model.overlay().subtitle().rfind("Right", 0) == 0; }));
    rig->settle();
    EXPECT_EQ(rig->inputFocus(), focus);
    EXPECT_TRUE(rig->isActive(*right));
    if (const char* dir = std::getenv("QB_SCREENS_DIR"); dir && *dir) {
        QDir().mkpath(dir);
        int n = 0;
        for (QScreen* screen : QGuiApplication::screens()) {
            screen->grabWindow(0).save(QDir(dir).filePath(QStringLiteral("arrange-layer-xvfb-%1.png").arg(++n)));
        }
    }

    rig->chord("ctrl+opt+cmd+space");
    ASSERT_TRUE(rig->waitUntil([&] { return !model.arrangeLayer() && visible(SurfaceKind::panel).empty(); }));
    EXPECT_TRUE(visible(SurfaceKind::ring).empty());
    EXPECT_TRUE(rig->waitUntil([&] { return !onServer(panel).has_value(); }));
    EXPECT_EQ(rig->inputFocus(), focus);
}

// Two windows flush with the screen's edges and with each other (gap 0), the left one
// focused: on the first open after the start and on a later one, its green ring shows on all
// four sides, at the window's full size, inside the screen and over the neighbour's outline.
TEST_F(OverlayLayerTest, FocusedRingIsDrawnWholeInsideTheScreen) {
    RigClient* left = rig->openClient({"--title", "Left", "--geometry", "500x400+100+100"});
    RigClient* right = rig->openClient({"--title", "Right", "--geometry", "500x400+700+100"});
    ASSERT_TRUE(left && right);
    config.general.tileGap = 0;
    AppModel& model = startLayer();
    const Frame area = rig->usableArea(1);
    const Frame leftTile = frameForTile(TileSlot::leftHalf, area, 0);
    ASSERT_TRUE(rig->placeAt(*left, leftTile));
    ASSERT_TRUE(rig->placeAt(*right, frameForTile(TileSlot::rightHalf, area, 0)));
    ASSERT_TRUE(rig->activate(*left));
    const Frame at = *rig->frameOf(*left);
    ASSERT_GE(at.width, 640);  // larger than a widget's default size
    ASSERT_GT(at.height, 480);
    const QColor green = ui::themeColor(look::ThemeColor::green, look::Appearance::dark);

    // A strip 12 pixels across each side of the window, inside the screen, halfway along it.
    const int x = static_cast<int>(at.x), y = static_cast<int>(at.y);
    const int w = static_cast<int>(at.width), h = static_cast<int>(at.height);
    const std::vector<std::pair<const char*, QRect>> sides = {
        {"left", QRect(std::max(0, x - 6), y + h / 2, 12, 1)},
        {"right", QRect(x + w - 6, y + h / 2, 12, 1)},
        {"top", QRect(x + w / 2, std::max(0, y - 6), 1, 12)},
        {"bottom", QRect(x + w / 2, std::min(y + h - 6, static_cast<int>(area.y + area.height) - 12), 1, 12)},
    };
    for (int open = 1; open <= 2; ++open) {
        SCOPED_TRACE("open " + std::to_string(open));
        model.perform(TapAction::token("quillbay.arrange-layer"));
        ASSERT_TRUE(rig->waitUntil([&] { return model.arrangeLayer() && visible(SurfaceKind::ring).size() == 2; }));
        for (const auto& ring : visible(SurfaceKind::ring)) {
            ASSERT_TRUE(rig->waitUntil([&] { return onServer(ring.window).has_value(); }));
        }
        for (const auto& [name, strip] : sides) {
            EXPECT_TRUE(rig->waitUntil([&] { return shows(strip, green); })) << "no green on the " << name << " side";
        }
        // The focused ring lies above the neighbour's: later in the root's stacking order.
        std::vector<xcb_window_t> rings;
        xcb_window_t focusedRing = XCB_NONE;
        for (const auto& ring : visible(SurfaceKind::ring)) {
            const auto id = static_cast<xcb_window_t>(ring.window->winId());
            rings.push_back(id);
            if (onServer(ring.window) && onServer(ring.window)->x() < 8) focusedRing = id;
        }
        ASSERT_NE(focusedRing, XCB_NONE);
        EXPECT_EQ(stackedTop(rings), focusedRing);
        model.perform(TapAction::token("quillbay.arrange-layer"));
        ASSERT_TRUE(rig->waitUntil([&] { return !model.arrangeLayer() && visible(SurfaceKind::ring).empty(); }));
        ASSERT_TRUE(rig->syncWithManager());
    }
}

// The panel's window made ahead exists on the server unmapped, stays so until the chord, and
// is the window the chord then shows, without the focus moving.
TEST_F(OverlayLayerTest, PanelMadeAheadStaysUnmappedUntilTheChordShowsIt) {
    RigClient* client = rig->openClient({"--title", "Only", "--geometry", "500x400+100+100"});
    ASSERT_TRUE(client);
    AppModel& model = startLayer();
    ASSERT_TRUE(rig->activate(*client));
    const xcb_window_t focus = rig->inputFocus();

    qt->preparePanel();
    QWidget* made = qt->preparedPanel();
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(qt->live().empty()) << "made ahead, the window is no surface yet";
    qt->preparePanel();
    EXPECT_EQ(qt->preparedPanel(), made) << "a second call makes no second window";
    ASSERT_TRUE(made->testAttribute(Qt::WA_WState_Created));
    xcb_connection_t* c = rig->connection().xcb();
    auto* attrs = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, static_cast<xcb_window_t>(made->winId())), nullptr);
    ASSERT_NE(attrs, nullptr) << "the window is not on the server";
    EXPECT_EQ(attrs->map_state, XCB_MAP_STATE_UNMAPPED);
    EXPECT_TRUE(attrs->override_redirect);
    free(attrs);
    rig->settle();
    EXPECT_FALSE(made->isVisible());
    EXPECT_FALSE(onServer(made).has_value());
    EXPECT_EQ(rig->inputFocus(), focus);

    rig->chord("ctrl+opt+cmd+space");
    ASSERT_TRUE(rig->waitUntil([&] { return model.arrangeLayer() && visible(SurfaceKind::panel).size() == 1; }));
    EXPECT_EQ(visible(SurfaceKind::panel)[0].window, made);
    EXPECT_EQ(qt->preparedPanel(), nullptr);
    ASSERT_TRUE(rig->waitUntil([&] { return onServer(made).has_value(); })) << "the panel was never mapped";
    const Frame area = rig->usableArea(1);
    const QRect placed = *onServer(made);
    EXPECT_EQ(placed.size(), QSize(1080, 420));
    EXPECT_NEAR(placed.center().x(), area.x + area.width / 2, 1);
    qt->preparePanel();
    EXPECT_EQ(qt->preparedPanel(), nullptr) << "with a panel up, nothing is made ahead";
    rig->settle();
    EXPECT_EQ(rig->inputFocus(), focus);

    rig->chord("ctrl+opt+cmd+space");
    ASSERT_TRUE(rig->waitUntil([&] { return !model.arrangeLayer() && visible(SurfaceKind::panel).empty(); }));
    EXPECT_TRUE(rig->waitUntil([&] { return !onServer(made).has_value(); }));
    EXPECT_EQ(rig->inputFocus(), focus);
}

}  // namespace
}  // namespace qb::x11it
