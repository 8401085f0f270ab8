// The arrange-layer overlay on the simulated desktop: the panel's size and place, its refresh
// on the manual clock, the rings and the subtitle, both toasts with their expiry, owns().
#include "engine/TileOverlay.h"

#include <gtest/gtest.h>

#include "core/tile/DisplayNotice.h"
#include "core/tile/TileGeometry.h"
#include "core/tile/TileKeys.h"
#include "platform/sim/SimFixture.h"

namespace qb {
namespace {

using namespace sim::fixture;
using port::Rect;
using port::SurfaceKind;
using sim::SurfaceRecord;

struct Ring {
    Rect frame;
    bool focused = false;
    friend bool operator==(const Ring&, const Ring&) = default;
};

// The usable area of the fixture's main screen, top-left.
constexpr Frame mainArea{0, 25, 1440, 875};

class TileOverlayTest : public sim::SimFixture {
protected:
    void showLayer(bool fallback = false, double gap = 0) {
        overlay.show(fallback, gap, TileKeys::resolved({}), [this] { ++monitoringOpened; });
    }

    SurfaceRecord only(SurfaceKind kind) {
        auto records = desktop.overlays.of(kind);
        EXPECT_EQ(records.size(), 1u);
        return records.empty() ? SurfaceRecord{} : records.front();
    }

    std::vector<Ring> rings() {
        std::vector<Ring> out;
        for (const auto& r : desktop.overlays.of(SurfaceKind::ring)) {
            EXPECT_TRUE(r.visible);
            EXPECT_TRUE(r.ignoresMouse);
            out.push_back({r.frame, r.ringFocused});
        }
        return out;
    }

    bool tapRunning = true;
    int monitoringOpened = 0;
    TileOverlay overlay{ports, [this] { return tapRunning; }};
};

TEST_F(TileOverlayTest, ShowPlacesThePanelAndRingsEveryWindowAroundTheFocusedOne) {
    showLayer();

    const SurfaceRecord panel = only(SurfaceKind::panel);
    EXPECT_TRUE(panel.visible);
    EXPECT_FALSE(panel.ignoresMouse);
    EXPECT_EQ(panel.frame, (Rect{180, 28, 1080, 420}));
    EXPECT_FALSE(overlay.fallback());
    EXPECT_EQ(overlay.subtitle(), "notes.txt \u00B7 left-half");
    EXPECT_EQ(overlay.tileKeys(), TileKeys::resolved({}));

    // List order: the editor's two windows, the browser's, the terminal's. Only the focused
    // notes window is highlighted, with a ring 5 pt larger on every side but those where the
    // window touches the screen's edge (left and bottom): there the ring stops at the edge.
    EXPECT_EQ(rings(), (std::vector<Ring>{{{0, 0, 725, 880}, true},
                                          {{200, 200, 800, 600}, false},
                                          {{1540, 180, 1200, 800}, false},
                                          {{760, 200, 600, 400}, false}}));

    overlay.openInputMonitoring();
    EXPECT_EQ(monitoringOpened, 1);
}

TEST_F(TileOverlayTest, RefreshFollowsFocusAndWindowsEverySixTenthsWhileShown) {
    showLayer();
    showLayer();  // a re-show keeps the one refresh timer
    EXPECT_EQ(desktop.mainLoop.liveTimerCount(), 1u);

    desktop.focus(shellWindow);
    desktop.window(todoWindow).minimized = true;
    desktop.advance(0.59);
    EXPECT_EQ(overlay.subtitle(), "notes.txt \u00B7 left-half");
    EXPECT_EQ(rings().size(), 4u);

    desktop.advance(0.01);
    EXPECT_EQ(overlay.subtitle(), "shell");
    EXPECT_EQ(rings(), (std::vector<Ring>{{{0, 0, 720, 875}, false},
                                          {{1540, 180, 1200, 800}, false},
                                          {{755, 195, 610, 410}, true}}));

    desktop.window(shellWindow).title = "";
    desktop.window(shellWindow).frame = Rect{720, 25, 720, 875};
    desktop.advance(0.6);
    EXPECT_EQ(overlay.subtitle(), "Focused window \u00B7 right-half");
}

TEST_F(TileOverlayTest, HideTakesPanelAndRingsAwayAndStopsTheRefresh) {
    showLayer();
    const SurfaceRecord panel = only(SurfaceKind::panel);
    overlay.hide();

    EXPECT_FALSE(only(SurfaceKind::panel).visible);
    EXPECT_TRUE(rings().empty());
    EXPECT_EQ(overlay.subtitle(), "");
    EXPECT_EQ(desktop.mainLoop.liveTimerCount(), 0u);
    EXPECT_TRUE(overlay.owns(panel.id));  // kept for reuse

    desktop.advance(2);
    EXPECT_FALSE(only(SurfaceKind::panel).visible);
    EXPECT_TRUE(rings().empty());

    showLayer();
    EXPECT_EQ(only(SurfaceKind::panel).id, panel.id);
    EXPECT_TRUE(only(SurfaceKind::panel).visible);
    EXPECT_EQ(desktop.mainLoop.liveTimerCount(), 1u);
    EXPECT_EQ(rings().size(), 4u);
}

TEST_F(TileOverlayTest, PanelFirstShowsThePanelAndSubtitleAndLeavesTheRingsUntilItIsDrawn) {
    desktop.overlays.holdDrawing(true);
    int thens = 0;
    const auto panelFirst = [&](port::Task then) {
        overlay.showPanelFirst(false, 0, TileKeys::resolved({}), {}, std::move(then));
    };
    panelFirst([&] { ++thens; });
    EXPECT_TRUE(only(SurfaceKind::panel).visible);
    EXPECT_EQ(only(SurfaceKind::panel).frame, (Rect{180, 28, 1080, 420}));
    EXPECT_EQ(overlay.subtitle(), "notes.txt \u00B7 left-half");
    EXPECT_TRUE(desktop.overlays.of(SurfaceKind::ring).empty());
    EXPECT_EQ(thens, 0);

    desktop.overlays.drawHeld();
    EXPECT_EQ(thens, 1);
    EXPECT_EQ(rings().size(), 4u);
    EXPECT_EQ(desktop.mainLoop.liveTimerCount(), 1u);

    // Closed before it was drawn: the work still runs, and shows nothing.
    overlay.hide();
    panelFirst([&] { ++thens; });
    overlay.hide();
    desktop.overlays.drawHeld();
    EXPECT_EQ(thens, 2);
    EXPECT_TRUE(rings().empty());
    EXPECT_FALSE(only(SurfaceKind::panel).visible);
}

TEST_F(TileOverlayTest, FallbackFollowsTheTapAndResizesThePanel) {
    int changes = 0;
    const auto token = overlay.subscribe([&] { ++changes; });
    tapRunning = false;
    showLayer(true);
    EXPECT_TRUE(overlay.fallback());
    EXPECT_EQ(only(SurfaceKind::panel).frame, (Rect{180, 28, 1080, 500}));

    changes = 0;
    tapRunning = true;
    desktop.advance(0.6);
    EXPECT_FALSE(overlay.fallback());
    EXPECT_EQ(only(SurfaceKind::panel).frame, (Rect{180, 28, 1080, 420}));
    EXPECT_EQ(changes, 1);

    tapRunning = false;
    desktop.advance(0.6);
    EXPECT_TRUE(overlay.fallback());
    EXPECT_EQ(only(SurfaceKind::panel).frame, (Rect{180, 28, 1080, 500}));
    EXPECT_EQ(changes, 2);

    // The caller's claim is checked at once: a running tap means no fallback.
    overlay.unsubscribe(token);
    tapRunning = true;
    showLayer(true);
    EXPECT_FALSE(overlay.fallback());
    EXPECT_EQ(only(SurfaceKind::panel).frame.height, 420);
    EXPECT_EQ(changes, 2);
}

TEST_F(TileOverlayTest, FocusedFrameNamesASlotWhileWithin28Points) {
    const Frame left = frameForTile(TileSlot::leftHalf, mainArea, 0);
    struct Case {
        Frame frame;
        const char* subtitle;
    };
    const Case cases[] = {
        {{left.x + 27, left.y, left.width, left.height}, "notes.txt \u00B7 left-half"},
        {{left.x, left.y + 27, left.width, left.height}, "notes.txt \u00B7 left-half"},
        {{left.x, left.y, left.width - 27, left.height}, "notes.txt \u00B7 left-half"},
        {{left.x, left.y, left.width, left.height + 27}, "notes.txt \u00B7 left-half"},
        {{left.x + 28, left.y, left.width, left.height}, "notes.txt"},
        {{left.x, left.y - 28, left.width, left.height}, "notes.txt"},
        {{left.x, left.y, left.width + 28, left.height}, "notes.txt"},
        {{left.x, left.y, left.width, left.height - 28}, "notes.txt"},
        {frameForTile(TileSlot::bottomRight, mainArea, 0), "notes.txt \u00B7 bottom-right"},
    };
    for (const Case& c : cases) {
        desktop.window(notesWindow).frame = Rect{c.frame.x, c.frame.y, c.frame.width, c.frame.height};
        showLayer();
        EXPECT_EQ(overlay.subtitle(), c.subtitle) << c.frame.x << "," << c.frame.y << " " << c.frame.width << "x"
                                                  << c.frame.height;
    }

    // The gap decides the slot frames: a left half laid out with a 40-pt gap is named only
    // while the overlay knows that gap.
    const Frame gapped = frameForTile(TileSlot::leftHalf, mainArea, 40);
    desktop.window(notesWindow).frame = Rect{gapped.x, gapped.y, gapped.width, gapped.height};
    showLayer(false, 0);
    EXPECT_EQ(overlay.subtitle(), "notes.txt");
    showLayer(false, 40);
    EXPECT_EQ(overlay.subtitle(), "notes.txt \u00B7 left-half");
}

TEST_F(TileOverlayTest, RingsCoverTheFirstTwelveAndHighlightTheFocusedAppsWindowsAtItsOrigin) {
    desktop.addWindow(editorPid, makeWindow(13, "near", {7, 32, 300, 300}));
    desktop.addWindow(editorPid, makeWindow(14, "off", {8, 25, 300, 300}));
    desktop.addWindow(terminalPid, makeWindow(32, "same spot, other app", {0, 25, 300, 300}));
    desktop.focus(notesWindow);
    showLayer();
    auto r = rings();
    ASSERT_EQ(r.size(), 7u);  // notes, todo, near, off, browser, shell, other app
    EXPECT_EQ(r[0], (Ring{{0, 0, 725, 880}, true}));
    EXPECT_EQ(r[2], (Ring{{2, 563, 310, 310}, true}));
    EXPECT_EQ(r[3], (Ring{{8, 575, 300, 300}, false}));
    EXPECT_EQ(r[6], (Ring{{0, 575, 300, 300}, false}));

    for (std::int64_t n = 40; n < 48; ++n) desktop.addWindow(terminalPid, makeWindow(n, "extra", {100, 100, 200, 200}));
    desktop.advance(0.6);
    r = rings();
    ASSERT_EQ(r.size(), 12u);
    EXPECT_EQ(r[11], (Ring{{100, 600, 200, 200}, false}));  // the 5th extra; 13th to 15th left out
    EXPECT_EQ(desktop.overlays.all().size(), 13u);          // the panel and twelve rings, reused

    // Without permission: no rings and no subtitle, asked again on every refresh.
    desktop.model.accessibilityTrusted = false;
    desktop.advance(0.6);
    EXPECT_TRUE(rings().empty());
    EXPECT_EQ(overlay.subtitle(), "");
    desktop.model.accessibilityTrusted = true;
    desktop.advance(0.6);
    EXPECT_EQ(rings().size(), 12u);
    EXPECT_EQ(overlay.subtitle(), "notes.txt \u00B7 left-half");
}

// Regression: the rings of windows further back crossed the content of the windows in front.
// Each ring is told the frames (bottom-left) of the windows in front of its own that reach
// over it, and follows the stacking as it changes.
TEST_F(TileOverlayTest, RegressionARingLeavesOutTheWindowsInFrontOfItsOwn) {
    const auto covered = [&] {
        std::vector<std::vector<Rect>> out;
        for (const auto& r : desktop.overlays.of(SurfaceKind::ring)) out.push_back(r.ringCovered);
        return out;
    };
    const Rect notes{0, 0, 720, 875}, todo{200, 200, 800, 600}, shell{760, 200, 600, 400};
    // Stacked notes, shell, todo, browser; rings in list order notes, todo, browser, shell.
    showLayer();
    EXPECT_EQ(covered(), (std::vector<std::vector<Rect>>{{}, {notes, shell}, {}, {}}));

    desktop.focus(todoWindow);  // now todo, notes, shell, browser
    desktop.advance(0.6);
    EXPECT_EQ(covered(), (std::vector<std::vector<Rect>>{{todo}, {}, {}, {todo}}));
}

TEST_F(TileOverlayTest, NoticeToastIsPlacedNearTheWindowOnItsScreen) {
    struct Case {
        std::optional<Frame> near;
        Rect frame;
    };
    const Case cases[] = {
        {Frame{0, 25, 720, 875}, {230, 8, 260, 36}},         // no room above or below: kept inside
        {Frame{1540, -80, 1200, 800}, {2010, 988, 260, 36}},  // above the window, on the side screen
        {std::nullopt, {590, 783, 260, 36}},                  // the main screen's top, centred
    };
    for (const Case& c : cases) {
        overlay.showNotice(std::string(DisplayNotice::onlyOne), c.near);
        const SurfaceRecord notice = only(SurfaceKind::noticeToast);
        EXPECT_EQ(notice.frame, c.frame);
        EXPECT_TRUE(notice.visible);
        EXPECT_TRUE(notice.ignoresMouse);
        EXPECT_EQ(overlay.notice(), "Only one display connected");
    }
}

TEST_F(TileOverlayTest, NoticeHidesOneSecondAfterTheLatestCall) {
    overlay.showNotice("first", std::nullopt);
    desktop.advance(0.5);
    overlay.showNotice("second", std::nullopt);
    desktop.advance(0.99);
    EXPECT_TRUE(only(SurfaceKind::noticeToast).visible);
    EXPECT_EQ(overlay.notice(), "second");

    desktop.advance(0.01);
    EXPECT_FALSE(only(SurfaceKind::noticeToast).visible);
    EXPECT_EQ(overlay.notice(), "");
    EXPECT_EQ(desktop.mainLoop.liveTimerCount(), 0u);
}

TEST_F(TileOverlayTest, AgentToastShowsAtTheTopFor3Point2SecondsAndOutlivesHide) {
    showLayer();
    overlay.showAgentToast("Terminal", "quillbay agent");
    EXPECT_EQ(overlay.agentToast(), "Opening agent in Terminal");
    EXPECT_EQ(overlay.agentDetail(), "quillbay agent \u00B7 ~/.config/quillbay");
    SurfaceRecord toast = only(SurfaceKind::agentToast);
    EXPECT_EQ(toast.frame, (Rect{510, 775, 420, 72}));
    EXPECT_TRUE(toast.visible);
    EXPECT_FALSE(toast.ignoresMouse);

    overlay.hide();
    desktop.advance(3.19);
    EXPECT_TRUE(only(SurfaceKind::agentToast).visible);
    desktop.advance(0.01);
    EXPECT_FALSE(only(SurfaceKind::agentToast).visible);
    EXPECT_EQ(overlay.agentToast(), "Opening agent in Terminal");  // the texts stay
    EXPECT_EQ(overlay.agentDetail(), "quillbay agent \u00B7 ~/.config/quillbay");
}

// The agent toast is 420 wide, or as wide as its texts need (a long terminal name, large text),
// and keeps 12 points from the screen's sides either way.
TEST(TileOverlayNarrowScreenTest, PanelAndAgentToastKeep12PointsFromTheSides) {
    struct Case {
        double visibleWidth;
        double panelWidth;
        double toastWidth;
        double toastNeeds = 0;  // the width its view needs
    };
    for (const Case c : {Case{600, 576, 420}, Case{400, 376, 376}, Case{2000, 1080, 420}, Case{2000, 1080, 420, 300},
                         Case{2000, 1080, 512.5, 512.5}, Case{600, 576, 576, 700}}) {
        sim::SimDesktop desktop;
        desktop.overlays.naturalWidths[SurfaceKind::agentToast] = c.toastNeeds;
        desktop.addScreen({{1}, {0, 0, c.visibleWidth, 800}, {0, 0, c.visibleWidth, 780}, 60});
        TileOverlay overlay{desktop.ports(), [] { return true; }};
        overlay.show(false, 0, {}, {});
        overlay.showAgentToast("kitty", "claude");

        const auto panel = desktop.overlays.of(SurfaceKind::panel).at(0).frame;
        const auto toast = desktop.overlays.of(SurfaceKind::agentToast).at(0).frame;
        EXPECT_EQ(panel, (Rect{(c.visibleWidth - c.panelWidth) / 2, 28, c.panelWidth, 420})) << c.visibleWidth;
        EXPECT_EQ(toast, (Rect{(c.visibleWidth - c.toastWidth) / 2, 680, c.toastWidth, 72})) << c.visibleWidth;
    }
}

// A work area of a few pixels (a panel's strut or _NET_WORKAREA set wrongly) is no place for the
// panel and the toasts: they go where they would on the screen without one.
TEST(TileOverlayTinyWorkAreaTest, PanelAndToastsArePlacedOnTheWholeScreen) {
    for (const Rect visible : {Rect{0, 0, 5, 5}, Rect{0, 795, 1000, 5}, Rect{0, 0, 10, 800}}) {
        sim::SimDesktop desktop;
        desktop.addScreen({{1}, {0, 0, 1000, 800}, visible, 60});
        TileOverlay overlay{desktop.ports(), [] { return true; }};
        overlay.show(false, 0, {}, {});
        overlay.showAgentToast("kitty", "claude");
        overlay.showNotice(std::string(DisplayNotice::onlyOne), std::nullopt);

        EXPECT_EQ(desktop.overlays.of(SurfaceKind::panel).at(0).frame, (Rect{12, 28, 976, 420})) << visible.width;
        EXPECT_EQ(desktop.overlays.of(SurfaceKind::agentToast).at(0).frame, (Rect{290, 700, 420, 72})) << visible.width;
        EXPECT_EQ(desktop.overlays.of(SurfaceKind::noticeToast).at(0).frame, (Rect{370, 708, 260, 36})) << visible.width;
    }
}

TEST(TileOverlayNoScreenTest, SurfacesShowUnplacedAndTheNoticeStillExpires) {
    sim::SimDesktop desktop;
    TileOverlay overlay{desktop.ports(), [] { return true; }};
    overlay.show(false, 0, {}, {});
    overlay.showNotice("Only one display connected", Frame{0, 0, 500, 500});

    const auto panel = desktop.overlays.of(SurfaceKind::panel).at(0);
    EXPECT_TRUE(panel.visible);
    EXPECT_EQ(panel.frame, (Rect{0, 0, 860, 250}));
    EXPECT_TRUE(desktop.overlays.of(SurfaceKind::noticeToast).at(0).visible);
    desktop.advance(1);
    EXPECT_FALSE(desktop.overlays.of(SurfaceKind::noticeToast).at(0).visible);
}

// At a screen scale of 1.5 (Xft.dpi 144) the surfaces keep their sizes in points around window
// frames in the screen's pixels: the panel, the toasts, their distances from the edges and the
// focused ring's outset (a whole 8 pixels) half as large again, the other rings as they were.
TEST_F(TileOverlayTest, AtAScreenScaleSurfacesKeepTheirSizesInPoints) {
    desktop.overlays.setScale(1.5);
    showLayer();
    EXPECT_EQ(only(SurfaceKind::panel).frame, (Rect{18, 42, 1404, 630}));
    EXPECT_EQ(rings(), (std::vector<Ring>{{{0, 0, 728, 883}, true},
                                          {{200, 200, 800, 600}, false},
                                          {{1540, 180, 1200, 800}, false},
                                          {{760, 200, 600, 400}, false}}));
    overlay.showAgentToast("Terminal", "quillbay agent");
    EXPECT_EQ(only(SurfaceKind::agentToast).frame, (Rect{405, 725, 630, 108}));
    overlay.showNotice(std::string(DisplayNotice::onlyOne), std::nullopt);
    EXPECT_EQ(only(SurfaceKind::noticeToast).frame, (Rect{525, 737, 390, 54}));
}

TEST_F(TileOverlayTest, OwnsItsPanelsAndLiveRingsOnly) {
    for (std::uint64_t id = 0; id < 8; ++id) EXPECT_FALSE(overlay.owns({id}));

    showLayer();
    overlay.showNotice("n", std::nullopt);
    overlay.showAgentToast("t", "c");
    const auto all = desktop.overlays.all();
    ASSERT_EQ(all.size(), 7u);  // panel, four rings, notice, agent toast
    for (const auto& surface : all) EXPECT_TRUE(overlay.owns(surface.id)) << surface.id.value;

    overlay.hide();
    for (const auto& surface : all) {
        EXPECT_EQ(overlay.owns(surface.id), surface.kind != SurfaceKind::ring) << surface.id.value;
    }
    EXPECT_FALSE(overlay.owns({}));
}

TEST_F(TileOverlayTest, TimersFiringAfterTheOverlayIsGoneDoNothing) {
    auto other = std::make_unique<TileOverlay>(ports, [] { return true; });
    other->show(false, 0, {}, {});
    other->showNotice("n", std::nullopt);
    other->showAgentToast("t", "c");
    other.reset();
    EXPECT_EQ(desktop.mainLoop.liveTimerCount(), 0u);
    desktop.advance(5);
    EXPECT_TRUE(desktop.overlays.of(SurfaceKind::panel).empty());
}

}  // namespace
}  // namespace qb
