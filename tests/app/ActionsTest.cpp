// The window actions on two screens: focus and move by direction, fill, numbered layouts,
// display moves and the saved-layout cycle, read back from the journal and the frames.
#include <gmock/gmock.h>

#include "AppModelFixture.h"
#include "engine/ForwardingWindowServer.h"
#include "core/base/QuillbayError.h"
#include "core/tile/TileGeometry.h"
#include "support/TileSplit.h"

namespace qb::test {
namespace {

using namespace qb::sim::fixture;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

class ActionsTest : public AppModelFixture {
protected:
    static std::vector<std::string> raised(std::int64_t number, std::int32_t pid) {
        const std::string win = "main win:" + std::to_string(number);
        return {win + " AXMain true", win + " AXRaise", "main app:" + std::to_string(pid) + " activate"};
    }
};

TEST_F(ActionsTest, FocusNeighborStaysOnTheSourceScreen) {
    struct Case {
        std::int64_t from;
        Direction direction;
        std::vector<std::string> writes;
    };
    const std::vector<Case> cases = {
        // The todo window lies mostly over the notes (its centre short of their right edge):
        // the shell is what is clearly to the right.
        {notesWindow, Direction::right, raised(shellWindow, terminalPid)},
        {shellWindow, Direction::left, raised(todoWindow, editorPid)},
        {shellWindow, Direction::right, {}},  // the browser is on the other screen
        {notesWindow, Direction::left, {}},
        {browserWindow, Direction::left, {}},
    };
    start();
    for (const auto& c : cases) {
        desktop.focus(c.from);
        model->focusNeighbor(c.direction);
        desktop.runUntilIdle();
        EXPECT_EQ(writes(), c.writes) << c.from << " " << directionName(c.direction);
    }
}

TEST_F(ActionsTest, MoveFocusedStepsThroughSlotsOrNudges) {
    struct Case {
        std::int64_t window;
        port::Rect at;
        Direction direction;
        port::Rect to;
    };
    const std::vector<Case> cases = {
        {notesWindow, {0, 25, 720, 875}, Direction::right, {720, 25, 720, 875}},
        // Nudges of 8 % (115.2 and 70 points here) land on whole pixels.
        {notesWindow, {720, 25, 720, 875}, Direction::right, {835, 25, 720, 875}},  // at the edge
        {shellWindow, {760, 300, 600, 400}, Direction::right, {875, 300, 600, 400}},
        {shellWindow, {760, 300, 600, 400}, Direction::up, {760, 230, 600, 400}},
        {browserWindow, {1440, -150, 960, 1050}, Direction::right, {2400, -150, 960, 1050}},
        // The top edge stays at or below the top of the usable area of the screen it lands on,
        // so the title bar stays in reach; sideways nudges may leave the screen.
        {shellWindow, {760, 60, 600, 400}, Direction::up, {760, 25, 600, 400}},
        {shellWindow, {8, -100, 600, 400}, Direction::left, {-107, 25, 600, 400}},
        {browserWindow, {1440, -150, 960, 1050}, Direction::up, {1440, -150, 960, 1050}},
    };
    start();
    for (const auto& c : cases) {
        desktop.window(c.window).frame = c.at;
        desktop.focus(c.window);
        model->moveFocused(c.direction);
        desktop.runUntilIdle();
        const port::Rect got = desktop.frameOf(c.window);
        EXPECT_NEAR(got.x, c.to.x, 1e-9) << c.window;
        EXPECT_NEAR(got.y, c.to.y, 1e-9) << c.window;
        EXPECT_EQ(got.size(), c.to.size()) << c.window;
    }
}

TEST_F(ActionsTest, AGlideIntoReachNeverWritesATopAboveTheUsableArea) {
    config.general.animateTiles = true;
    desktop.window(shellWindow).frame = port::Rect{760, -200, 600, 400};
    desktop.focus(shellWindow);
    start();
    model->moveFocused(Direction::down);  // 70 down: still above the top, so it lands at the top
    desktop.advance(0.5);
    std::vector<double> tops;
    for (const auto& entry : desktop.journal.entries()) {
        if (entry.name == "AXPosition") tops.push_back(std::get<port::Point>(entry.value).y);
    }
    ASSERT_GT(tops.size(), 2u);  // it glided
    EXPECT_THAT(tops, ::testing::Each(::testing::Ge(25.0)));
    EXPECT_EQ(desktop.frameOf(shellWindow), (port::Rect{760, 25, 600, 400}));
}

// Two windows of one app in one column: the focused one is acted on, never its sibling.
TEST_F(ActionsTest, RegressionMoveAndFocusActOnTheFocusedWindowNotItsColumnSibling) {
    desktop.window(todoWindow).frame = port::Rect{3, 25, 720, 400};
    desktop.window(notesWindow).frame = port::Rect{0, 450, 720, 450};
    desktop.window(shellWindow).frame = port::Rect{1600, 100, 600, 400};
    desktop.focus(todoWindow);
    start();

    model->moveFocused(Direction::right);
    desktop.runUntilIdle();
    EXPECT_EQ(desktop.frameOf(notesWindow), (port::Rect{0, 450, 720, 450}));
    EXPECT_EQ(desktop.frameOf(todoWindow).x, 118);  // 3 + 115.2 on whole pixels

    // From the upper window, down is its sibling below; the sibling is not taken as source.
    desktop.window(todoWindow).frame = port::Rect{3, 25, 720, 400};
    writes();
    model->focusNeighbor(Direction::down);
    desktop.runUntilIdle();
    EXPECT_EQ(writes(), raised(notesWindow, editorPid));
}

TEST_F(ActionsTest, ActionsSkipThisProgramsOwnWindow) {
    desktop.addWindow(ownPid, makeWindow(50, "Settings", {100, 100, 400, 300}));
    desktop.focus(50);
    start();
    model->fillFocused();
    desktop.runUntilIdle();
    // The front listed window (the editor's notes) is filled instead; ours stays.
    EXPECT_EQ(desktop.frameOf(notesWindow), (port::Rect{0, 25, 1440, 875}));
    EXPECT_EQ(desktop.frameOf(50), (port::Rect{100, 100, 400, 300}));
}

TEST_F(ActionsTest, NumberedLayoutOrdersColumnsThenRows) {
    config.general.tileGap = 8;
    // x 100 and 105 are one column (ordered by y); 760 is a column of its own.
    desktop.window(notesWindow).frame = port::Rect{105, 400, 300, 300};
    desktop.window(todoWindow).frame = port::Rect{100, 50, 300, 300};
    start();
    model->applyLayoutNumber(7);
    desktop.runUntilIdle();
    EXPECT_THAT(writes(), IsEmpty());

    model->applyLayoutNumber(1);
    desktop.runUntilIdle();
    const auto frames = framesForLayout(LayoutKind::halves, 3, {0, 25, 1440, 875}, 8);
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(desktop.frameOf(todoWindow), rect(wholePixels(frames[0])));
    EXPECT_EQ(desktop.frameOf(notesWindow), rect(wholePixels(frames[1])));
    EXPECT_EQ(desktop.frameOf(shellWindow), rect(wholePixels(frames[2])));
    EXPECT_EQ(desktop.frameOf(browserWindow), (port::Rect{1540, -80, 1200, 800}));  // other screen
}

// Every numbered layout with 2 to 5 windows of different sizes, as many as fill it, on work
// areas of odd and even sizes (Xfce's 1366x768 below a 27-pixel panel among them), with no
// gap, an even and an odd one: the windows land on whole pixels and split the area exactly,
// never past its edge.
TEST_F(ActionsTest, LayoutTilesSplitOddAndEvenWorkAreasExactly) {
    const Frame areas[] = {{0, 27, 1366, 741}, {0, 25, 1440, 875}, {0, 0, 1280, 720}, {13, 27, 1367, 741},
                           {-1001, 11, 1001, 767}};
    desktop.model.flipHeight = 900;
    const std::int64_t extra[] = {open(browserPid, "one", {50, 60, 333, 211}), open(browserPid, "two", {400, 90, 901, 77})};
    const std::int64_t windows[] = {notesWindow, todoWindow, shellWindow, extra[0], extra[1]};
    for (const Frame& area : areas) {
        // The main screen's usable area is `area` (the frame reported bottom-left, flipped at 900).
        auto& screen = desktop.model.screens[0];
        screen.visibleFrame = rect(bottomLeftFrame(area, 900));
        screen.frame = screen.visibleFrame;
        for (double gap : {0.0, 8.0, 7.0}) {
            config.general.tileGap = gap;
            model.reset();
            start();
            for (int count = 2; count <= 5; ++count) {
                for (int number = 1; number <= 6; ++number) {
                    // Thirds fill the area from 3 windows on, quarters from 4.
                    if ((number == 2 && count < 3) || (number == 3 && count < 4)) continue;
                    // Windows past the count wait on the side screen, each at a size of its own.
                    for (int i = 0; i < 5; ++i) {
                        const double side = i < count ? area.x + 40 * i : 1500;
                        desktop.window(windows[i]).frame = port::Rect{side, area.y + 30 * i, 200.5 + 97 * i, 150.0 + 61 * i};
                    }
                    model->applyLayoutNumber(number);
                    desktop.runUntilIdle();
                    std::vector<Frame> tiles;
                    for (int i = 0; i < count; ++i) {
                        const port::Rect got = desktop.frameOf(windows[i]);
                        tiles.push_back({got.x, got.y, got.width, got.height});
                    }
                    // Beside two thirds the rest stack in the thirds' own outer third, which
                    // lies a third of a gap further off than the gap.
                    double mainGap = -1;
                    if (number == 4) {
                        mainGap = wholePixels(frameForTile(TileSlot::rightThird, area, gap)).x -
                                  wholePixels(frameForTile(TileSlot::leftTwoThirds, area, gap)).maxX();
                    } else if (number == 5) {
                        mainGap = wholePixels(frameForTile(TileSlot::rightTwoThirds, area, gap)).x -
                                  wholePixels(frameForTile(TileSlot::leftThird, area, gap)).maxX();
                    }
                    EXPECT_EQ(splitProblem(tiles, area, gap, mainGap), "")
                        << "layout " << number << " of " << count << " on " << describeTile(area) << " gap " << gap;
                }
            }
        }
    }
}

// A numbered layout pressed while the fill of another chord still glides, at several moments of
// the glide, on a busy desktop: the window manager (10 ms behind the writes) carries out the
// glide's last step while the layout reads its window list. The gliding window still counts:
// every window ends on its layout frame, none at the fill's.
TEST_F(ActionsTest, ALayoutPressedDuringAGlideTakesTheGlidingWindowToo) {
    config.general.animateTiles = true;
    const auto frames = framesForLayout(LayoutKind::halves, 3, {0, 25, 1440, 875}, 0);
    ASSERT_EQ(frames.size(), 3u);
    for (const double after : {0.02, 0.04, 0.1, 0.15}) {
        SCOPED_TRACE(after);
        sim::SimDesktop d;
        populateStandardDesktop(d);
        d.window(notesWindow).writeLatency = 0.01;
        ForwardingWindowServer list(d.windowServer);
        list.afterList = [&] { d.clock.advance(0.01); };
        AppModel app(list.over(d.ports()), config, {UserFolders(home)});
        d.runUntilIdle();
        app.fillFocused();
        d.advance(after);
        app.applyLayoutNumber(1);
        d.advance(1);
        EXPECT_EQ(d.frameOf(notesWindow), rect(wholePixels(frames[0])));
        EXPECT_EQ(d.frameOf(todoWindow), rect(wholePixels(frames[1])));
        EXPECT_EQ(d.frameOf(shellWindow), rect(wholePixels(frames[2])));
    }
}

// A screen port that knows no main screen (a backend without a primary display).
class NoMainScreen : public port::ScreenPort {
public:
    explicit NoMainScreen(port::ScreenPort& inner) : inner_(inner) {}
    std::vector<port::ScreenInfo> screens() override { return inner_.screens(); }
    std::optional<port::ScreenId> mainScreen() override { return std::nullopt; }
    double flipHeight() override { return inner_.flipHeight(); }

private:
    port::ScreenPort& inner_;
};

TEST_F(ActionsTest, NumberedLayoutWithoutAMainScreenUsesTheSystemsFirstScreen) {
    // The system lists the side screen first; it is not the leftmost.
    std::swap(desktop.model.screens[0], desktop.model.screens[1]);
    NoMainScreen screens(ports.screens);
    const port::Ports noMain{ports.clock,         ports.mainLoop,     ports.workers, ports.displayLinks,
                             ports.accessibility, ports.windowServer, screens,       ports.workspace,
                             ports.hotKeys,       ports.keyTap,       ports.log,     ports.overlays, ports.fileWatch,
                             ports.panels,        ports.programs,     ports.fetcher, ports.notices, ports.apps, ports.keybindingSettings};
    AppModel app(noMain, config, {UserFolders(home)});
    desktop.runUntilIdle();

    app.applyLayoutNumber(1);
    desktop.runUntilIdle();
    const Frame side{1440, -150, 1920, 1050};
    EXPECT_EQ(desktop.frameOf(browserWindow), rect(framesForLayout(LayoutKind::halves, 1, side, 0).at(0)));
    EXPECT_EQ(desktop.frameOf(notesWindow), (port::Rect{0, 25, 720, 875}));
    EXPECT_EQ(desktop.frameOf(shellWindow), (port::Rect{760, 300, 600, 400}));
}

TEST_F(ActionsTest, DisplayMovesKeepTheTileOrShowTheNotice) {
    start();
    run(TapAction::tile(TileAction::nextDisplay()));  // notes sits in the left half
    EXPECT_EQ(desktop.frameOf(notesWindow), (port::Rect{1440, -150, 960, 1050}));
    run(TapAction::tile(TileAction::previousDisplay()));
    EXPECT_EQ(desktop.frameOf(notesWindow), (port::Rect{0, 25, 720, 875}));

    desktop.model.screens.pop_back();
    writes();
    run(TapAction::tile(TileAction::nextDisplay()));
    EXPECT_THAT(writes(), IsEmpty());
    EXPECT_EQ(model->overlay().notice(), "Only one display connected");
    EXPECT_EQ(desktop.overlays.of(port::SurfaceKind::noticeToast, true).size(), 1u);
}

TEST_F(ActionsTest, LayoutCycleAppliesEachSavedLayoutInTurn) {
    config.layouts = {{"A", {{"com.example.terminal", "left-half"}}},
                      {"B", {{"com.example.terminal", "right-half"}}},
                      {"C", {{"com.example.terminal", "fill"}, {"com.example.editor", "top-half"}}}};
    AppModel& app = start();
    const std::vector<port::Rect> expected = {
        {0, 25, 720, 875}, {720, 25, 720, 875}, {0, 25, 1440, 875}, {0, 25, 720, 875}};
    for (const auto& frame : expected) {
        chord("ctrl+opt+cmd+p");
        EXPECT_EQ(desktop.frameOf(shellWindow), frame);
        EXPECT_EQ(app.banner(), "");
    }
    EXPECT_EQ(app.layoutCursor(), 4u);
    // Layout C stacked both editor windows in the top half, in listing order.
    // (Stacked at 218.75 points each, on whole pixels.)
    EXPECT_EQ(desktop.frameOf(notesWindow), (port::Rect{0, 25, 1440, 219}));
    EXPECT_EQ(desktop.frameOf(todoWindow), (port::Rect{0, 244, 1440, 219}));
}

TEST_F(ActionsTest, ApplyLayoutByNameFailsForAnUnknownName) {
    start();
    try {
        model->applyLayout("Nope");
        FAIL() << "no error";
    } catch (const QuillbayError& error) {
        EXPECT_EQ(error.code, "not_found");
        EXPECT_EQ(error.message, "No layout named Nope.");
    }
}

}  // namespace
}  // namespace qb::test
