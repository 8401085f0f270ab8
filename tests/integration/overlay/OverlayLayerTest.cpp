// The arrange layer toggled by its chord on the real server: the panel appears on the screen of
// the focused window, a ring sits on every window, and the focused client keeps the focus.
#include <QDir>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

#include <xcb/xcb.h>

#include <memory>

#include "EngineFixture.h"
#include "X11TestServer.h"
#include "engine/TileOverlay.h"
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
