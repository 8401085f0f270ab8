// Tile actions on real windows: frames land within a pixel of their slots (a client with
// size increments within one increment below), tiles split an odd work area exactly, focus
// goes by direction, and windows move between the two monitors.
#include <xcb/xcb_icccm.h>

#include <algorithm>
#include <cstdlib>

#include "EngineFixture.h"
#include "core/tile/DisplayShift.h"
#include "core/tile/LayoutKind.h"
#include "core/tile/TileGeometry.h"
#include "core/tile/TileSlot.h"
#include "platform/x11/X11Window.h"
#include "support/TileSplit.h"

namespace qb::x11it {
namespace {

using test::describeTile;
using test::splitProblem;

class TileActionTest : public EngineFixture {
protected:
    // The client's resize increments from WM_NORMAL_HINTS; {1, 1} when it has none.
    std::pair<double, double> increments(const RigClient& client) {
        auto* c = rig->connection().xcb();
        xcb_size_hints_t hints{};
        if (!xcb_icccm_get_wm_normal_hints_reply(c, xcb_icccm_get_wm_normal_hints(c, client.window), &hints, nullptr) ||
            !(hints.flags & XCB_ICCCM_SIZE_HINT_P_RESIZE_INC)) {
            return {1, 1};
        }
        return {std::max(1, hints.width_inc), std::max(1, hints.height_inc)};
    }

    // A 27-pixel panel holding the top of the first monitor, as Xfce's: the work area below it
    // is an odd number of pixels tall (1053 of 1080, or 741 of a laptop's 768).
    Frame workAreaBelowPanel() { return rig->openPanel(27); }

    // Writes the frame and waits until the window has taken it as `landed` allows.
    bool putAt(const RigClient& client, const Frame& frame) {
        rig->ports().accessibility.setFrame(client.element(), {frame.x, frame.y}, {frame.width, frame.height}, false);
        return rig->waitUntil([&] { return landed(client, frame); });
    }

    // At the target within a pixel, except that a client with increments may fall short by
    // less than one increment in width and height.
    bool landed(const RigClient& client, const Frame& target) {
        auto frame = rig->frameOf(client);
        if (!frame) return false;
        const auto [wInc, hInc] = increments(client);
        const auto within = [](double value, double low, double high) { return value >= low && value <= high; };
        return within(frame->x, target.x - 1, target.x + 1) && within(frame->y, target.y - 1, target.y + 1) &&
               within(frame->width, target.width - wInc, target.width + 1) &&
               within(frame->height, target.height - hInc, target.height + 1);
    }
};

TEST_F(TileActionTest, LayoutPlacesXtermAndAClientOnTheirSlots) {
    RigClient* xterm = rig->openProgram({"xterm", "-geometry", "80x24+40+60"});
    RigClient* plain = rig->openClient({"--title", "Plain", "--geometry", "500x400+700+200"});
    ASSERT_TRUE(xterm && plain);
    ASSERT_GT(increments(*xterm).first, 1) << "xterm should resize in character cells";
    config.general.tileGap = 12;
    AppModel& model = rig->start(config);

    const auto kind = layoutKind(1);
    ASSERT_TRUE(kind);
    const auto frames = framesForLayout(*kind, 2, rig->usableArea(1), 12);
    ASSERT_EQ(frames.size(), 2u);
    model.perform(TapAction::tile(TileAction::layout(1)));
    // Columns left to right: xterm first.
    EXPECT_TRUE(rig->waitUntil([&] { return landed(*xterm, frames[0]) && landed(*plain, frames[1]); }))
        << "xterm " << describe(rig->frameOf(*xterm).value_or(Frame{})) << " want " << describe(frames[0])
        << "; client " << describe(rig->frameOf(*plain).value_or(Frame{})) << " want " << describe(frames[1]);
    EXPECT_TRUE(rig->frameOf(*plain) && near(*rig->frameOf(*plain), frames[1]));

    ASSERT_TRUE(rig->activate(*xterm));
    model.perform(TapAction::tile(TileAction::fill()));
    const Frame fill = frameForTile(TileSlot::fill, rig->usableArea(1), 12);
    EXPECT_TRUE(rig->waitUntil([&] { return landed(*xterm, fill); }))
        << describe(rig->frameOf(*xterm).value_or(Frame{})) << " want " << describe(fill);
}

TEST_F(TileActionTest, AMaximizedWindowIsTiledToo) {
    RigClient* big = rig->openClient({"--title", "Big", "--state", "MAXIMIZED_VERT", "--state", "MAXIMIZED_HORZ"});
    ASSERT_TRUE(big);
    config.general.tileGap = 8;
    AppModel& model = rig->start(config);
    ASSERT_TRUE(rig->activate(*big));

    // The manager ignores moves of a maximized window unless the state is cleared first.
    // KWin, which does not see the test server's second monitor, maximizes the window over
    // both: its centre then lies on the second, whose layout leaves it out, and it is filled
    // there instead.
    const Frame opened = *rig->frameOf(*big);
    const bool onFirst = opened.midX() < rig->usableArea(2).x;
    const Frame target = onFirst ? framesForLayout(*layoutKind(1), 1, rig->usableArea(1), 8).at(0)
                                 : frameForTile(TileSlot::fill, rig->usableArea(2), 8);
    ASSERT_FALSE(landed(*big, target));
    model.perform(TapAction::tile(onFirst ? TileAction::layout(1) : TileAction::fill()));
    EXPECT_TRUE(rig->waitUntil([&] { return landed(*big, target); }))
        << describe(rig->frameOf(*big).value_or(Frame{})) << " want " << describe(target);
}

// A window in no slot is nudged 8 % of the screen: sideways as far as it goes, up only until its
// top (the title bar) meets the top of the work area.
TEST_F(TileActionTest, NudgesKeepTheTitleBarInReach) {
    RigClient* xterm = rig->openProgram({"xterm", "-geometry", "60x20+8+35"});
    ASSERT_TRUE(xterm);
    AppModel& model = rig->start(config);
    ASSERT_TRUE(rig->activate(*xterm));
    const Frame area = rig->usableArea(1);
    const Frame start = *rig->frameOf(*xterm);
    ASSERT_LT(start.y - 0.08 * area.height, area.y) << describe(start);  // a full nudge up would leave the screen

    Frame left = start;
    left.x -= 0.08 * area.width;
    EXPECT_LT(left.x, area.x);  // sideways it may leave the screen
    // metacity keeps every window it is asked to move on the screen.
    if (x11test::X11TestServer::windowManager() == "metacity") left.x = area.x;
    model.perform(TapAction::tile(TileAction::move(Direction::left)));
    EXPECT_TRUE(rig->waitUntil([&] { return near(rig->frameOf(*xterm).value_or(Frame{}), left); }))
        << describe(rig->frameOf(*xterm).value_or(Frame{})) << " want " << describe(left);

    Frame up = *rig->frameOf(*xterm);
    up.y = area.y;
    model.perform(TapAction::tile(TileAction::move(Direction::up)));
    EXPECT_TRUE(rig->waitUntil([&] { return near(rig->frameOf(*xterm).value_or(Frame{}), up); }))
        << describe(rig->frameOf(*xterm).value_or(Frame{})) << " want " << describe(up);
}

// Tile commands one after another with the glide on, each its own batch: the second starts
// while the first window is on its way, the third at once. Every window lands on its slot.
TEST_F(TileActionTest, QuickTileCommandsLandEveryWindow) {
    RigClient* one = rig->openProgram({"xterm", "-name", "qbterm1", "-geometry", "60x20+40+60"});
    RigClient* two = rig->openProgram({"xterm", "-name", "qbterm2", "-geometry", "60x20+200+200"});
    RigClient* three = rig->openProgram({"xterm", "-name", "qbterm3", "-geometry", "60x20+360+340"});
    ASSERT_TRUE(one && two && three);
    config.general.animateTiles = true;
    config.general.tileGap = 8;
    AppModel& model = rig->start(config);
    const Frame area = rig->usableArea(1);
    const Frame start = *rig->frameOf(*one);

    model.snap("qbterm1", TileSlot::leftHalf, std::nullopt);
    ASSERT_TRUE(rig->waitUntil([&] { return rig->frameOf(*one).value_or(start) != start; })) << "the glide never began";
    model.snap("qbterm2", TileSlot::topRight, std::nullopt);
    rig->settle();
    model.snap("qbterm3", TileSlot::bottomRight, std::nullopt);

    const Frame left = frameForTile(TileSlot::leftHalf, area, 8);
    const Frame topRight = frameForTile(TileSlot::topRight, area, 8);
    const Frame bottomRight = frameForTile(TileSlot::bottomRight, area, 8);
    EXPECT_TRUE(rig->waitUntil([&] { return landed(*one, left) && landed(*two, topRight) && landed(*three, bottomRight); }))
        << describe(rig->frameOf(*one).value_or(Frame{})) << " want " << describe(left) << "; "
        << describe(rig->frameOf(*two).value_or(Frame{})) << " want " << describe(topRight) << "; "
        << describe(rig->frameOf(*three).value_or(Frame{})) << " want " << describe(bottomRight);
    // They stay there once the glide is over.
    ASSERT_TRUE(rig->waitUntil([&] { return !model.animator().isAnimating(); }));
    EXPECT_TRUE(landed(*one, left) && landed(*two, topRight) && landed(*three, bottomRight));
}

// xterms in the left quarters and plain windows in the right ones, tiled: most managers leave
// the xterms a few pixels short of their quarters (character cells), so their centres lie a
// little higher than their neighbours'. Focus goes to the window that is really that way,
// never to the one beside it.
TEST_F(TileActionTest, FocusByDirectionInAGridWithXterms) {
    const TileSlot slots[] = {TileSlot::topLeft, TileSlot::topRight, TileSlot::bottomLeft, TileSlot::bottomRight};
    std::vector<RigClient*> windows;
    for (int i = 0; i < 4; ++i) {
        const std::string name = "qbgrid" + std::to_string(i);
        const std::string at = std::to_string(300 + 20 * i) + "x200+" + std::to_string(40 + 150 * i) + "+" +
                               std::to_string(60 + 100 * i);
        windows.push_back(i % 2 == 0 ? rig->openProgram({"xterm", "-name", name, "-geometry", "60x20+40+60"})
                                     : rig->openClient({"--title", name, "--class", name + ",Plain", "--geometry", at}));
        ASSERT_TRUE(windows.back());
    }
    config.general.tileGap = 8;
    AppModel& model = rig->start(config);
    for (int i = 0; i < 4; ++i) {
        model.snap("qbgrid" + std::to_string(i), slots[i], std::nullopt);
        const Frame target = frameForTile(slots[i], rig->usableArea(1), 8);
        ASSERT_TRUE(rig->waitUntil([&] { return landed(*windows[i], target); }))
            << describe(rig->frameOf(*windows[i]).value_or(Frame{})) << " want " << describe(target);
    }

    struct Step {
        int from;
        Direction direction;
        int to;
    };
    const Step steps[] = {{0, Direction::down, 2}, {1, Direction::up, 1},    {2, Direction::up, 0},
                          {0, Direction::right, 1}, {1, Direction::down, 3}, {3, Direction::left, 2},
                          {2, Direction::right, 3}, {3, Direction::up, 1},   {1, Direction::left, 0}};
    for (const Step& step : steps) {
        ASSERT_TRUE(rig->activate(*windows[step.from]));
        model.perform(TapAction::tile(TileAction::focus(step.direction)));
        if (step.to == step.from) {
            // Nothing lies that way: focus down afterwards reaches the window below this one.
            model.perform(TapAction::tile(TileAction::focus(Direction::down)));
            EXPECT_TRUE(rig->waitUntil([&] { return rig->isActive(*windows[3]); }))
                << "from " << step.from << " " << directionName(step.direction) << " should stay";
            continue;
        }
        EXPECT_TRUE(rig->waitUntil([&] { return rig->isActive(*windows[step.to]); }))
            << "from " << step.from << " " << directionName(step.direction) << " should reach " << step.to << "; "
            << describe(rig->frameOf(*windows[0]).value_or(Frame{})) << " beside "
            << describe(rig->frameOf(*windows[1]).value_or(Frame{}));
    }
}

// The quarters of an odd work area, with no gap and an odd one, hold windows framed by the
// manager and windows drawing their own frame inside invisible shadows of different widths:
// each lands on whole pixels, inside the work area less the gap, exactly one gap from its
// neighbours. Rounded apart, 553.5 + 526.5 became 554 + 527, a pixel past the screen's bottom.
TEST_F(TileActionTest, QuartersSplitAnOddWorkAreaExactlyWhateverTheirFrames) {
    const Frame area = workAreaBelowPanel();
    const std::vector<std::vector<std::string>> looks = {{},
                                                         {"--undecorated", "--gtk-frame-extents", "26,26,23,29"},
                                                         {"--undecorated", "--gtk-frame-extents", "9,12,5,14"},
                                                         {}};
    const TileSlot slots[] = {TileSlot::topLeft, TileSlot::topRight, TileSlot::bottomLeft, TileSlot::bottomRight};
    std::vector<RigClient*> windows;
    for (std::size_t i = 0; i < looks.size(); ++i) {
        const std::string name = "qbquarter" + std::to_string(i);
        std::vector<std::string> arguments = {"--title", name, "--class", name + ",Plain", "--geometry",
                                              std::to_string(300 + 20 * i) + "x200+" + std::to_string(40 + 150 * i) + "+100"};
        arguments.insert(arguments.end(), looks[i].begin(), looks[i].end());
        windows.push_back(rig->openClient(arguments));
        ASSERT_TRUE(windows.back()) << name;
    }
    const auto frames = [&] {
        std::vector<Frame> out;
        for (RigClient* window : windows) out.push_back(rig->frameOf(*window).value_or(Frame{}));
        return out;
    };
    for (double gap : {0.0, 7.0}) {
        config.general.tileGap = gap;
        AppModel& model = rig->start(config);
        for (std::size_t i = 0; i < windows.size(); ++i) model.snap("qbquarter" + std::to_string(i), slots[i], std::nullopt);
        rig->waitUntil([&] { return splitProblem(frames(), area, gap).empty(); });
        EXPECT_EQ(splitProblem(frames(), area, gap), "") << "gap " << gap << " in " << describeTile(area);
        rig->stop();
    }
}

// Xterms in the left half and the two right quarters of an odd work area, the lower quarter
// focused: Ctrl+Alt+Super+Up reaches the quarter above, not the half beside it, whose centre
// lies a hair above the lower quarter's top edge.
TEST_F(TileActionTest, FocusUpFromAQuarterBesideAHalfReachesTheQuarterAbove) {
    workAreaBelowPanel();
    const std::pair<const char*, TileSlot> tiles[] = {
        {"qbhalf", TileSlot::leftHalf}, {"qbupper", TileSlot::topRight}, {"qblower", TileSlot::bottomRight}};
    std::vector<RigClient*> xterms;
    for (const auto& [name, slot] : tiles) {
        xterms.push_back(rig->openProgram({"xterm", "-name", name, "-geometry", "60x20+40+60"}));
        ASSERT_TRUE(xterms.back()) << name;
    }
    AppModel& model = rig->start(config);
    for (std::size_t i = 0; i < xterms.size(); ++i) {
        model.snap(tiles[i].first, tiles[i].second, std::nullopt);
        const Frame target = frameForTile(tiles[i].second, rig->usableArea(1), 0);
        ASSERT_TRUE(rig->waitUntil([&] { return landed(*xterms[i], target); }))
            << describe(rig->frameOf(*xterms[i]).value_or(Frame{})) << " want " << describe(target);
    }
    // The window may be active already, so the wait can end before the manager handled the
    // request: handled after the chord, metacity would take it as newer than the chord's raise
    // and ignore that.
    ASSERT_TRUE(rig->activate(*xterms[2]) && rig->syncWithManager());
    rig->chord("ctrl+opt+cmd+up");
    EXPECT_TRUE(rig->waitUntil([&] { return rig->isActive(*xterms[1]); }))
        << (rig->isActive(*xterms[0]) ? "the half beside was focused" : "nothing was focused");
    rig->chord("ctrl+opt+cmd+down");
    EXPECT_TRUE(rig->waitUntil([&] { return rig->isActive(*xterms[2]); }));
}

// A window wider than its tile that the manager pulled back onto the screen, as metacity put
// a 528-pixel window tiled to the right third at x 752-1280, covers the two xterms sharing that
// third: Ctrl+Alt+Super+Right still reaches them, and Left the window in the centre third.
TEST_F(TileActionTest, FocusFromAWindowWiderThanItsTileReachesTheWindowsBesideIt) {
    const Frame area = workAreaBelowPanel();
    RigClient* wide = rig->openClient({"--title", "Wide", "--class", "qbwide,Plain", "--geometry", "528x400+100+100"});
    RigClient* centre = rig->openProgram({"xterm", "-name", "qbcentre", "-geometry", "60x20+40+60"});
    RigClient* upper = rig->openProgram({"xterm", "-name", "qbupper", "-geometry", "60x20+40+60"});
    RigClient* lower = rig->openProgram({"xterm", "-name", "qblower", "-geometry", "60x20+40+60"});
    ASSERT_TRUE(wide && centre && upper && lower);
    rig->start(config);
    const auto right = stack(frameForTile(TileSlot::rightThird, area, 0), 2, 0);
    ASSERT_TRUE(putAt(*centre, wholePixels(frameForTile(TileSlot::centerThird, area, 0))));
    ASSERT_TRUE(putAt(*upper, wholePixels(right[0])));
    ASSERT_TRUE(putAt(*lower, wholePixels(right[1])));
    ASSERT_TRUE(rig->placeAt(*wide, {area.maxX() - 528, area.y, 528, area.height}));

    ASSERT_TRUE(rig->activate(*wide) && rig->syncWithManager());
    rig->chord("ctrl+opt+cmd+right");
    EXPECT_TRUE(rig->waitUntil([&] { return rig->isActive(*upper) || rig->isActive(*lower); }))
        << "Right from the wide window reached nothing";
    ASSERT_TRUE(rig->activate(*wide) && rig->syncWithManager());
    rig->chord("ctrl+opt+cmd+left");
    EXPECT_TRUE(rig->waitUntil([&] { return rig->isActive(*centre); }));
}

// Without a display number a window is tiled on the screen it is on, not on the one that has
// the focus.
TEST_F(TileActionTest, TileWithoutADisplayKeepsTheWindowsOwnScreen) {
    if (x11test::X11TestServer::windowManager() == "xfwm4") {
        GTEST_SKIP() << "xfwm4 does not see the test server's second monitor";
    }
    RigClient* focused = rig->openClient({"--title", "Focused", "--geometry", "400x300+100+100"});
    RigClient* side = rig->openProgram({"xterm", "-name", "qbside", "-geometry", "60x20+1500+100"});
    ASSERT_TRUE(focused && side);
    AppModel& model = rig->start(config);
    ASSERT_TRUE(rig->activate(*focused));
    model.snap("qbside", TileSlot::rightHalf, std::nullopt);
    const Frame target = frameForTile(TileSlot::rightHalf, rig->usableArea(2), config.general.tileGap);
    EXPECT_TRUE(rig->waitUntil([&] { return landed(*side, target); }))
        << describe(rig->frameOf(*side).value_or(Frame{})) << " want " << describe(target);
}

TEST_F(TileActionTest, NextAndPreviousDisplayCrossTheMonitors) {
    if (x11test::X11TestServer::windowManager() == "xfwm4") {
        // xfwm4 takes its monitors from GTK, which leaves out the test server's second
        // monitor (a RandR monitor without an output): to xfwm4 the screen ends at 1280.
        GTEST_SKIP() << "xfwm4 does not see the test server's second monitor";
    }
    RigClient* plain = rig->openClient({"--title", "Plain", "--geometry", "400x300+100+100"});
    ASSERT_TRUE(plain);
    AppModel& model = rig->start(config);
    ASSERT_TRUE(rig->activate(*plain));
    const std::vector<Frame> areas{rig->usableArea(1), rig->usableArea(2)};
    EXPECT_EQ(areas[0], (Frame{0, 0, 1280, 1080}));
    EXPECT_EQ(areas[1], (Frame{1280, 0, 1280, 720}));

    const Frame start = *rig->frameOf(*plain);
    const Frame onRight = displayMove(start, areas, 1, 0).frame;
    model.perform(TapAction::tile(TileAction::nextDisplay()));
    EXPECT_TRUE(rig->waitUntil([&] { return near(rig->frameOf(*plain).value_or(Frame{}), onRight); }))
        << describe(rig->frameOf(*plain).value_or(Frame{})) << " want " << describe(onRight);
    EXPECT_GE(onRight.x, 1280);

    // Previous from the right monitor lands back on the left one. The window sits on whole
    // pixels, so the way back starts from where it really is.
    const Frame back = displayMove(*rig->frameOf(*plain), areas, -1, 0).frame;
    model.perform(TapAction::tile(TileAction::previousDisplay()));
    EXPECT_TRUE(rig->waitUntil([&] { return near(rig->frameOf(*plain).value_or(Frame{}), back); }))
        << describe(rig->frameOf(*plain).value_or(Frame{})) << " want " << describe(back);
    EXPECT_LT(back.maxX(), 1280);
}

}  // namespace
}  // namespace qb::x11it
