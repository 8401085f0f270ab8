// The engine on a desktop as users have it: several virtual desktops, a program with two
// windows, client-side decorated windows with their shadows, and animation on. Runs under
// openbox and again under xfwm4 with its compositor.
#include <functional>
#include <memory>

#include "EngineFixture.h"
#include "WmRequests.h"
#include "core/tile/LayoutKind.h"
#include "core/tile/TileGeometry.h"
#include "engine/AccessibilityClient.h"
#include "platform/x11/X11Elements.h"
#include "platform/x11/X11Window.h"

namespace qb::x11it {
namespace {

class DesktopTest : public EngineFixture {
protected:
    std::optional<Frame> frameOf(xcb_window_t window) {
        return AccessibilityClient(rig->ports()).frameOf(x11::X11Elements::window(window));
    }
    bool at(xcb_window_t window, const Frame& frame, double tolerance = 1) {
        return rig->waitUntil([&] { return near(frameOf(window).value_or(Frame{}), frame, tolerance); });
    }
    std::string where(xcb_window_t window) { return describe(frameOf(window).value_or(Frame{})); }

    // The client's own area in root coordinates (its shadow included).
    Frame clientArea(xcb_window_t window) {
        auto* c = rig->connection().xcb();
        auto* geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr);
        auto* origin = xcb_translate_coordinates_reply(
            c, xcb_translate_coordinates(c, window, rig->connection().root(), 0, 0), nullptr);
        Frame out{};
        if (geometry && origin) out = {double(origin->dst_x), double(origin->dst_y), double(geometry->width), double(geometry->height)};
        std::free(geometry);
        std::free(origin);
        return out;
    }
};

// Windows on another desktop are not on screen: a layout tiles only the visible ones, and a
// window that comes into view through a desktop switch is placed like a new one.
TEST_F(DesktopTest, OnlyTheCurrentDesktopIsTiledAndASwitchPlacesWhatComesIntoView) {
    const std::uint32_t desktops = x11test::desktopCount(rig->connection()).value_or(1);
    ASSERT_TRUE(rig->setDesktopCount(2));
    std::shared_ptr<void> restore(nullptr, [&](void*) {
        rig->switchToDesktop(0);
        rig->setDesktopCount(desktops);
    });
    RigClient* left = rig->openClient({"--title", "Left", "--geometry", "400x300+100+100"});
    RigClient* right = rig->openClient({"--title", "Right", "--geometry", "400x300+700+100"});
    RigClient* away = rig->openClient({"--title", "Away", "--geometry", "300x200+300+500"});
    ASSERT_TRUE(left && right && away);
    ASSERT_TRUE(rig->moveToDesktop(away->window, 1));
    config.general.autoTile = true;
    AppModel& model = rig->start(config);
    ASSERT_TRUE(rig->waitUntil([&] { return model.seededCensus(); }));

    const Frame area = rig->usableArea(1);
    const auto frames = framesForLayout(*layoutKind(1), 2, area, 0);
    model.perform(TapAction::tile(TileAction::layout(1)));
    EXPECT_TRUE(at(left->window, frames[0]) && at(right->window, frames[1]))
        << "left " << where(left->window) << ", right " << where(right->window) << "; want "
        << describe(frames[0]) << ", " << describe(frames[1]);

    // Auto-tiling sends the first new window to the left half.
    ASSERT_TRUE(rig->switchToDesktop(1));
    const Frame leftHalf = frameForTile(TileSlot::leftHalf, area, 0);
    EXPECT_TRUE(at(away->window, leftHalf)) << where(away->window) << " want " << describe(leftHalf);
}

// Raising one window of a program whose other window is in front: the program's activation
// that follows must not bring the other one back. Both ways of raising one window of a
// program: focus left and right, and the app hot key cycling through its windows.
TEST_F(DesktopTest, RaisingOneWindowOfAProgramEndsOnItEveryTime) {
    RigClient* twin = rig->openClient({"--title", "Twin", "--bundle-id", "com.example.twin", "--geometry",
                                       "400x300+100+100", "--also", "400x300+700+100"});
    ASSERT_TRUE(twin);
    config.general.cycleWindows = true;
    AppModel& model = rig->start(config);
    ASSERT_TRUE(rig->activate(*twin));

    struct Way {
        const char* name;
        std::function<TapAction(bool onLeft)> action;
    };
    const std::vector<Way> ways = {
        {"focus left and right",
         [](bool onLeft) { return TapAction::tile(TileAction::focus(onLeft ? Direction::right : Direction::left)); }},
        {"app hot key", [](bool) { return TapAction::token("com.example.twin"); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        int landed = 0;
        std::string misses;
        for (int attempt = 0; attempt < 30; ++attempt) {
            const bool onLeft = rig->isActive(*twin);
            const xcb_window_t raised = onLeft ? twin->second : twin->window;
            model.perform(way.action(onLeft));
            ASSERT_TRUE(rig->syncWithManager());
            // The manager has handled every request by now; the active window may trail a little.
            if (rig->waitUntil([&] {
                    return rig->inputFocus() == raised &&
                           x11::X11Windows::activeWindow(rig->connection()) == raised;
                }, 1000)) {
                ++landed;
            } else {
                misses += " " + std::to_string(attempt);
            }
        }
        EXPECT_EQ(landed, 30) << "missed attempts:" << misses;
    }
}

// Two windows that draw the shadow GTK 3 draws under a compositor (and announce it in
// _GTK_FRAME_EXTENTS): tiled by what is visible, they meet the slots exactly. The gap keeps
// the shadows on the monitor, where openbox, which knows nothing of them, keeps windows.
TEST_F(DesktopTest, ShadowedWindowsTileByWhatIsVisible) {
    const std::vector<std::string> shadowed{"--undecorated", "--gtk-frame-extents", "26,26,23,29"};
    std::vector<std::string> a = shadowed, b = shadowed;
    a.insert(a.end(), {"--title", "Shadow A", "--geometry", "452x352+74+77"});
    b.insert(b.end(), {"--title", "Shadow B", "--geometry", "452x352+674+77"});
    RigClient* first = rig->openClient(a);
    RigClient* second = rig->openClient(b);
    ASSERT_TRUE(first && second);
    config.general.tileGap = 30;
    AppModel& model = rig->start(config);

    const auto frames = framesForLayout(*layoutKind(1), 2, rig->usableArea(1), 30);
    model.perform(TapAction::tile(TileAction::layout(1)));
    EXPECT_TRUE(at(first->window, frames[0], 0) && at(second->window, frames[1], 0))
        << where(first->window) << ", " << where(second->window) << "; want " << describe(frames[0]) << ", "
        << describe(frames[1]);
    // The shadow reaches past the slot, invisible.
    const Frame client = clientArea(first->window);
    EXPECT_EQ(client, (Frame{frames[0].x - 26, frames[0].y - 23, frames[0].width + 52, frames[0].height + 52}))
        << describe(client);
}

// A real GTK 3 program. Under xfwm4 with its compositor it is client-side decorated with a
// shadow; under openbox it is decorated by the manager.
TEST_F(DesktopTest, AGtkProgramFillsTheScreenByWhatIsVisible) {
    if (!x11test::X11TestServer::installed("gtk3-demo")) {
        const char* ci = std::getenv("CI");
        if (ci && std::string_view(ci) == "true") FAIL() << "gtk3-demo is not installed";
        GTEST_SKIP() << "gtk3-demo is not installed";
    }
    RigClient* gtk = rig->openProgram({"gtk3-demo"});
    ASSERT_TRUE(gtk) << "gtk3-demo opened no window";
    const auto shadow = x11::X11Windows::cardinals(rig->connection(), gtk->window,
                                                   rig->connection().atoms().gtkFrameExtents, XCB_ATOM_CARDINAL)
                            .value_or(std::vector<std::uint32_t>{0, 0, 0, 0});
    ASSERT_EQ(shadow.size(), 4u);
    if (x11test::X11TestServer::windowManager() == "xfwm4") {
        EXPECT_GT(shadow[0], 0u) << "no shadow under a compositor";
    }
    AppModel& model = rig->start(config);
    // Active as the manager reports it: GTK puts the keyboard focus on a window of its own.
    x11::X11Windows::activate(rig->connection(), gtk->window);
    ASSERT_TRUE(rig->waitUntil([&] { return rig->isActive(*gtk); }));

    // It fills the monitor it is on: KWin and metacity open it on the right one.
    const Frame opened = rig->frameOf(*gtk).value_or(Frame{});
    const Frame right = rig->usableArea(2);
    const bool onRight = opened.midX() >= right.x && opened.midX() < right.x + right.width &&
                         opened.midY() >= right.y && opened.midY() < right.y + right.height;
    const Frame fill = frameForTile(TileSlot::fill, rig->usableArea(onRight ? 2 : 1), 0);
    model.perform(TapAction::tile(TileAction::fill()));
    EXPECT_TRUE(at(gtk->window, fill)) << where(gtk->window) << " want " << describe(fill);
    const Frame client = clientArea(gtk->window);
    EXPECT_NEAR(client.x, fill.x - shadow[0], 1) << describe(client);
    EXPECT_NEAR(client.y, fill.y - shadow[2], 1) << describe(client);
}

// Animation is the default: frames written along the motion curve still end exactly on the
// target, for one window and for a layout of two.
TEST_F(DesktopTest, AnimatedFillAndLayoutLandExactly) {
    RigClient* one = rig->openClient({"--title", "One", "--geometry", "400x300+100+100"});
    RigClient* two = rig->openClient({"--title", "Two", "--geometry", "400x300+700+150"});
    ASSERT_TRUE(one && two);
    config.general.animateTiles = true;
    config.general.tileGap = 10;
    AppModel& model = rig->start(config);
    ASSERT_TRUE(rig->activate(*one));
    const Frame area = rig->usableArea(1);

    const Frame fill = frameForTile(TileSlot::fill, area, 10);
    model.perform(TapAction::tile(TileAction::fill()));
    EXPECT_TRUE(at(one->window, fill, 0)) << where(one->window) << " want " << describe(fill);

    const auto frames = framesForLayout(*layoutKind(1), 2, area, 10);
    model.perform(TapAction::tile(TileAction::layout(1)));
    EXPECT_TRUE(at(one->window, frames[0], 0) && at(two->window, frames[1], 0))
        << where(one->window) << ", " << where(two->window) << "; want " << describe(frames[0]) << ", "
        << describe(frames[1]);
}

}  // namespace
}  // namespace qb::x11it
