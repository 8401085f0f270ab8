// The frame writer on the simulated desktop: immediate and animated batches, the motion
// curve and write order in the journal, superseded batches, slow windows and the
// enhanced-interface setting of each application.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <random>

#include "engine/FrameAnimator.h"
#include "engine/ForwardingAccessibility.h"
#include "platform/sim/SimFixture.h"

namespace qb {
namespace {

using namespace sim::fixture;
using port::AxValue;

std::string line(std::int64_t window, const char* attribute, const AxValue& value) {
    return "worker win:" + std::to_string(window) + " " + attribute + " " + sim::describeValue(value);
}

std::string enhanced(std::int32_t pid, bool on) {
    return "worker app:" + std::to_string(pid) + " AXEnhancedUserInterface " + (on ? "true" : "false");
}

port::Rect rect(const Frame& f) { return {f.x, f.y, f.width, f.height}; }

}  // namespace

void PrintTo(const Landing& landing, std::ostream* out) {
    const auto frame = [](const Frame& f) {
        return "(" + std::to_string(f.x) + ", " + std::to_string(f.y) + ", " + std::to_string(f.width) + ", " +
               std::to_string(f.height) + ")";
    };
    *out << "win " << landing.window.handle << " to " << frame(landing.target) << " at "
         << (landing.frame ? frame(*landing.frame) : "none") << (landing.landed ? " landed" : " not landed");
}

namespace {

class FrameAnimatorTest : public sim::SimFixture {
protected:
    port::AxElement win(std::int64_t number) { return desktop.windowElement(number); }

    // Position writes to one window, with their times.
    std::vector<std::pair<double, port::Point>> positions(std::int64_t window) {
        std::vector<std::pair<double, port::Point>> out;
        for (const auto& e : desktop.journal.entries()) {
            if (e.element == win(window) && e.name == "AXPosition") out.emplace_back(e.time, std::get<port::Point>(e.value));
        }
        return out;
    }

    AxValue enhancedOf(std::int32_t pid) { return desktop.app(pid).enhancedUserInterface.value_or(AxValue{}); }
};

TEST_F(FrameAnimatorTest, ImmediateBatchWritesEachWindowOnceAndRestoresSettings) {
    FrameAnimator animator(ports);
    animator.move(win(todoWindow), editorPid, {5, 5, 300, 300}, false);  // replaced below
    animator.move(win(browserWindow), browserPid, {1440, -150, 960, 1050}, false);
    animator.move(win(shellWindow), terminalPid, {720, 25, 720, 875}, false);
    animator.move(win(todoWindow), editorPid, {0, 25, 400, 600}, false);
    EXPECT_TRUE(desktop.journalLines().empty());  // nothing before the turn ends
    desktop.runUntilIdle();

    EXPECT_EQ(desktop.journalLines(), (std::vector<std::string>{
                                          enhanced(browserPid, false),
                                          enhanced(terminalPid, false),
                                          enhanced(editorPid, false),
                                          "worker win:21 AXPosition (1440, -150)",
                                          "worker win:21 AXSize 960x1050",
                                          "worker win:31 AXPosition (720, 25)",
                                          "worker win:31 AXSize 720x875",
                                          "worker win:12 AXSize 400x600",
                                          "worker win:12 AXPosition (0, 25)",
                                          enhanced(editorPid, true),
                                          enhanced(terminalPid, false),
                                      }));
    EXPECT_EQ(desktop.frameOf(todoWindow), (port::Rect{0, 25, 400, 600}));
    EXPECT_EQ(desktop.frameOf(shellWindow), (port::Rect{720, 25, 720, 875}));
    EXPECT_EQ(enhancedOf(editorPid), AxValue(true));
    EXPECT_EQ(enhancedOf(browserPid), AxValue(false));  // unreadable before: left off
    EXPECT_EQ(enhancedOf(terminalPid), AxValue(false));
    EXPECT_TRUE(desktop.displayLinks.requests().empty());
    EXPECT_EQ(desktop.mainLoop.liveTimerCount(), 0u);
}

TEST_F(FrameAnimatorTest, WriteOrderFollowsTheChangeOfArea) {
    struct Case {
        port::Rect from;
        Frame to;
        std::vector<std::string> writes;
    };
    const std::vector<Case> cases = {
        {{0, 0, 800, 600}, {0, 0, 400, 600}, {"worker win:12 AXSize 400x600", "worker win:12 AXPosition (0, 0)"}},
        {{0, 0, 800, 600}, {50, 60, 800, 600}, {"worker win:12 AXPosition (50, 60)", "worker win:12 AXSize 800x600"}},
        {{0, 0, 801, 1}, {0, 0, 800, 1}, {"worker win:12 AXPosition (0, 0)", "worker win:12 AXSize 800x1"}},
        {{0, 0, 800, 600}, {10, 10, 0, 0}, {"worker win:12 AXSize 1x1", "worker win:12 AXPosition (10, 10)"}},
    };
    FrameAnimator animator(ports);
    for (const auto& c : cases) {
        desktop.window(todoWindow).frame = c.from;
        desktop.journal.clear();
        animator.move(win(todoWindow), editorPid, c.to, false);
        desktop.runUntilIdle();
        auto lines = desktop.journalLines();
        ASSERT_EQ(lines.size(), 4u);
        EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.end() - 1), c.writes);
    }
}

// 60 Hz display link of the main screen; every step writes the eased frame at its time, the
// last one the target itself, and the clock stops.
TEST_F(FrameAnimatorTest, AnimatedMoveGlidesAlongTheCurveAndLandsExactly) {
    FrameAnimator animator(ports);
    const Frame from{200, 100, 800, 600};
    const Frame to{0, 25, 720, 875};  // grows: position first
    animator.move(win(todoWindow), editorPid, to, true);
    desktop.runUntilIdle();
    ASSERT_EQ(desktop.displayLinks.requests().size(), 1u);
    EXPECT_EQ(desktop.displayLinks.requests()[0].screen, mainScreen);
    EXPECT_EQ(desktop.displayLinks.requests()[0].range, (port::FrameRateRange{60, 120, 120}));
    EXPECT_TRUE(animator.isAnimating());
    desktop.advance(1.0);

    auto steps = positions(todoWindow);
    ASSERT_GE(steps.size(), 13u);
    ASSERT_LE(steps.size(), 14u);
    const double t0 = steps.front().first;
    std::vector<std::string> expected;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        EXPECT_NEAR(steps[i].first - t0, static_cast<double>(i) / 60, 1e-9);
        const bool last = i + 1 == steps.size();
        const double progress = (steps[i].first - t0) / TileMotion::duration;
        EXPECT_EQ(last, progress >= 1) << i;  // the first frame at progress 1 is the last
        const Frame f = last ? to : TileMotion::frame(from, to, progress);
        expected.push_back(enhanced(editorPid, false));
        expected.push_back(line(todoWindow, "AXPosition", port::Point{f.x, f.y}));
        expected.push_back(line(todoWindow, "AXSize", port::Size{f.width, f.height}));
    }
    expected.push_back(enhanced(editorPid, true));
    EXPECT_EQ(desktop.journalLines(), expected);

    EXPECT_EQ(steps.front().second, (port::Point{200, 100}));  // progress 0: where it was
    // Ease-out: each step covers less ground than the one before.
    for (std::size_t i = 2; i < steps.size(); ++i) {
        EXPECT_LT(steps[i - 1].second.x - steps[i].second.x, steps[i - 2].second.x - steps[i - 1].second.x) << i;
    }
    EXPECT_EQ(desktop.frameOf(todoWindow), rect(to));
    EXPECT_FALSE(animator.isAnimating());
    EXPECT_EQ(desktop.displayLinks.liveCount(), 0u);
    EXPECT_EQ(desktop.mainLoop.liveTimerCount(), 0u);
}

TEST_F(FrameAnimatorTest, OneAnimatedMoveMakesTheWholeBatchGlide) {
    FrameAnimator animator(ports);
    animator.move(win(todoWindow), editorPid, {0, 25, 720, 875}, true);
    animator.move(win(shellWindow), terminalPid, {720, 25, 720, 875}, false);
    desktop.advance(1.0);
    EXPECT_GT(positions(todoWindow).size(), 10u);
    EXPECT_GT(positions(shellWindow).size(), 10u);
    EXPECT_EQ(desktop.frameOf(shellWindow), (port::Rect{720, 25, 720, 875}));
}

// Without a display link (no screen, or none offered) a 1/60-second main-loop timer drives it.
TEST_F(FrameAnimatorTest, WithoutADisplayLinkATimerDrivesTheAnimation) {
    for (bool noScreens : {true, false}) {
        sim::SimDesktop d;
        populateStandardDesktop(d);
        if (noScreens) d.model.screens.clear();
        d.displayLinks.setAvailable(noScreens);
        FrameAnimator animator(d.ports());
        animator.move(d.windowElement(todoWindow), editorPid, {0, 25, 720, 875}, true);
        d.runUntilIdle();
        EXPECT_TRUE(d.displayLinks.requests().empty()) << noScreens;
        EXPECT_EQ(d.mainLoop.liveTimerCount(), 1u) << noScreens;
        d.advance(0.5);
        EXPECT_EQ(d.frameOf(todoWindow), (port::Rect{0, 25, 720, 875})) << noScreens;
        EXPECT_GT(d.journalLines().size(), 30u) << noScreens;
        EXPECT_EQ(d.mainLoop.liveTimerCount(), 0u) << noScreens;
    }
}

// A step of the old batch that was queued before a newer batch flushed writes nothing; the
// new batch starts from where the window is, and its finish restores the setting the old
// batch switched off.
TEST_F(FrameAnimatorTest, SupersededStepIsDroppedAndTheNewBatchStartsWhereTheWindowIs) {
    FrameAnimator animator(ports);
    animator.move(win(todoWindow), editorPid, {0, 25, 720, 875}, true);
    desktop.advance(0.1);
    desktop.mainLoop.advance(1.0 / 60);  // a tick hands a step to the workers
    ASSERT_EQ(desktop.workers.readyCount(), 1u);
    const port::Rect mid = desktop.frameOf(todoWindow);
    const std::size_t before = desktop.journal.entries().size();
    const auto oldSteps = static_cast<std::ptrdiff_t>(positions(todoWindow).size());
    EXPECT_EQ(enhancedOf(editorPid), AxValue(false));

    const Frame target{720, 25, 720, 875};
    animator.move(win(todoWindow), editorPid, target, true);
    desktop.mainLoop.runUntilIdle();  // the new batch flushes
    desktop.workers.runAll();         // the old step finds itself superseded
    EXPECT_EQ(desktop.journal.entries().size(), before);

    desktop.advance(1.0);
    auto steps = positions(todoWindow);
    std::vector<std::pair<double, port::Point>> fresh(steps.begin() + oldSteps, steps.end());
    EXPECT_GE(fresh.size(), 13u);
    EXPECT_EQ(fresh.front().second, (port::Point{mid.x, mid.y}));
    EXPECT_EQ(fresh.back().second, (port::Point{target.x, target.y}));
    EXPECT_EQ(desktop.frameOf(todoWindow), rect(target));
    EXPECT_EQ(enhancedOf(editorPid), AxValue(true));
    EXPECT_EQ(desktop.displayLinks.requests().size(), 1u);  // the running link was kept
    EXPECT_EQ(desktop.displayLinks.liveCount(), 0u);
}

// An immediate move issued while an animation step is being written waits for that step,
// so the step's stale frame can never land after it.
TEST_F(FrameAnimatorTest, ImmediateMoveWaitsForTheStepInFlight) {
    test::ForwardingAccessibility access(desktop.accessibility);
    port::Ports adapted = access.over(ports);
    FrameAnimator animator(adapted);
    animator.move(win(todoWindow), editorPid, {0, 25, 720, 875}, true);
    desktop.runUntilIdle();

    const Frame target{100, 100, 400, 300};
    bool fired = false;
    access.beforeWrite = [&](port::AxElement element, std::string_view name) {
        if (fired || element != win(todoWindow) || name != "AXPosition") return;
        fired = true;
        // Main-thread work landing while this worker writes: a new immediate move flushes,
        // and its writer gets a worker at once.
        animator.move(win(todoWindow), editorPid, target, false);
        desktop.mainLoop.runUntilIdle();
        EXPECT_TRUE(desktop.workers.runNext());
    };
    desktop.advance(1.0 / 60);
    ASSERT_TRUE(fired);
    desktop.advance(0.01);

    EXPECT_EQ(desktop.journalLines(), (std::vector<std::string>{
                                          enhanced(editorPid, false),
                                          "worker win:12 AXPosition (200, 100)",
                                          "worker win:12 AXSize 800x600",
                                          enhanced(editorPid, false),
                                          "worker win:12 AXSize 400x300",
                                          "worker win:12 AXPosition (100, 100)",
                                          enhanced(editorPid, true),
                                      }));
    EXPECT_EQ(desktop.frameOf(todoWindow), rect(target));
    EXPECT_FALSE(animator.isAnimating());
    EXPECT_EQ(desktop.displayLinks.liveCount(), 0u);
}

TEST_F(FrameAnimatorTest, OfTwoQuickImmediateBatchesOnlyTheNewerLands) {
    FrameAnimator animator(ports);
    animator.move(win(todoWindow), editorPid, {10, 10, 500, 500}, false);
    desktop.mainLoop.runUntilIdle();
    animator.move(win(todoWindow), editorPid, {20, 20, 600, 600}, false);
    desktop.mainLoop.runUntilIdle();
    desktop.runUntilIdle();
    EXPECT_EQ(desktop.journalLines(), (std::vector<std::string>{
                                          enhanced(editorPid, false),
                                          "worker win:12 AXSize 600x600",
                                          "worker win:12 AXPosition (20, 20)",
                                          enhanced(editorPid, true),
                                      }));
}

// A newer batch takes over only the windows it moves: the others of the batches before it still
// land, whether those glided (superseded half-way) or were to be written at once (superseded
// before a worker wrote them); a window asked twice lands on its newer target.
TEST_F(FrameAnimatorTest, ANewerBatchLeavesTheOlderBatchesOtherWindowsToLand) {
    const Frame left{0, 25, 720, 875}, right{720, 25, 720, 875}, quarter{0, 25, 720, 437};
    for (const bool animate : {true, false}) {
        SCOPED_TRACE(animate ? "animated" : "at once");
        desktop.window(todoWindow).frame = {200, 100, 800, 600};
        desktop.window(shellWindow).frame = {300, 300, 500, 400};
        desktop.window(browserWindow).frame = {100, 100, 900, 700};
        FrameAnimator animator(ports);
        animator.move(win(todoWindow), editorPid, quarter, animate);
        desktop.mainLoop.runUntilIdle();
        if (animate) desktop.advance(0.1);  // half-way
        animator.move(win(shellWindow), terminalPid, right, animate);
        desktop.mainLoop.runUntilIdle();
        animator.move(win(browserWindow), browserPid, right, animate);
        animator.move(win(todoWindow), editorPid, left, animate);
        desktop.advance(1.0);

        EXPECT_EQ(desktop.frameOf(todoWindow), rect(left));
        EXPECT_EQ(desktop.frameOf(shellWindow), rect(right));
        EXPECT_EQ(desktop.frameOf(browserWindow), rect(right));
        EXPECT_FALSE(animator.isAnimating());
        EXPECT_EQ(desktop.displayLinks.liveCount(), 0u);
    }
}

// A window whose single write takes longer than 12 ms gets no further intermediate frames;
// the others keep gliding, and it still lands on its target.
TEST_F(FrameAnimatorTest, SlowWindowGetsOnlyItsFinalFrame) {
    desktop.window(shellWindow).writeCost = 0.007;  // two writes per frame: 14 ms
    FrameAnimator animator(ports);
    animator.move(win(todoWindow), editorPid, {0, 25, 720, 875}, true);
    animator.move(win(shellWindow), terminalPid, {720, 25, 720, 875}, true);
    desktop.advance(1.0);
    EXPECT_EQ(positions(shellWindow).size(), 2u);
    EXPECT_GT(positions(todoWindow).size(), 5u);
    EXPECT_EQ(desktop.frameOf(shellWindow), (port::Rect{720, 25, 720, 875}));
    EXPECT_EQ(desktop.frameOf(todoWindow), (port::Rect{0, 25, 720, 875}));
}

TEST_F(FrameAnimatorTest, AnUnreadableWindowJumpsToItsTarget) {
    desktop.window(todoWindow).overrides["AXSize"] = std::monostate{};
    FrameAnimator animator(ports);
    animator.move(win(todoWindow), editorPid, {0, 25, 720, 875}, true);
    desktop.advance(1.0);
    auto steps = positions(todoWindow);
    ASSERT_GT(steps.size(), 10u);
    for (const auto& [time, point] : steps) EXPECT_EQ(point, (port::Point{0, 25}));
}

TEST_F(FrameAnimatorTest, DestroyingTheAnimatorMidFlightStopsItsClock) {
    auto animator = std::make_unique<FrameAnimator>(ports);
    animator->move(win(todoWindow), editorPid, {0, 25, 720, 875}, true);
    desktop.advance(0.05);
    animator->move(win(shellWindow), terminalPid, {0, 0, 500, 500}, true);  // flush still queued
    animator.reset();
    desktop.advance(1.0);
    EXPECT_EQ(desktop.displayLinks.liveCount(), 0u);
    EXPECT_EQ(desktop.mainLoop.pendingCount(), 0u);
    EXPECT_TRUE(positions(shellWindow).empty());
}

// Many batches overlapping in every order the main thread and the workers can take: moves asked
// at random moments, main-loop turns, worker steps and clock ticks interleaved at random, also
// in the middle of a worker's write (the main thread runs on meanwhile, and so may a second
// worker). Whatever the order, each window ends at the last frame asked for it, and every
// caller waiting for its windows hears them landed there.
TEST_F(FrameAnimatorTest, EveryWindowEndsAtTheLastFrameAskedForItWhateverTheInterleaving) {
    const std::vector<std::pair<std::int64_t, std::int32_t>> windows = {
        {notesWindow, editorPid}, {todoWindow, editorPid}, {browserWindow, browserPid}, {shellWindow, terminalPid}};
    for (unsigned seed = 1; seed <= 200; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        sim::SimDesktop d;
        populateStandardDesktop(d);
        test::ForwardingAccessibility access(d.accessibility);
        FrameAnimator animator(access.over(d.ports()));
        std::mt19937 random(seed);
        const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
        std::map<std::int64_t, Frame> last;
        std::vector<std::vector<Landing>> heard;
        std::size_t waits = 0;
        const auto moveSome = [&] {
            for (int i = 1 + pick(3); i > 0; --i) {
                const auto& [number, pid] = windows[static_cast<std::size_t>(pick(4))];
                const Frame to{double(pick(1000)), double(25 + pick(400)), double(100 + pick(800)),
                               double(100 + pick(500))};
                animator.move(d.windowElement(number), pid, to, pick(5) != 0);
                last[number] = to;
            }
            if (pick(3) == 0) {
                ++waits;
                std::vector<port::AxElement> awaited;
                for (const auto& [number, pid] : windows) awaited.push_back(d.windowElement(number));
                animator.whenLanded(awaited, 60, [&](std::vector<Landing> landings) { heard.push_back(landings); });
            }
        };
        int depth = 0;
        const auto step = [&] {
            switch (pick(5)) {
            case 0: if (pick(3) == 0) moveSome(); break;
            case 1:
            case 2: d.mainLoop.runNext(); break;
            case 3: if (depth == 0 || pick(2) == 0) d.workers.runNext(); break;
            default: d.clock.advance(0.001 * pick(20)); break;
            }
        };
        access.beforeWrite = [&](port::AxElement, std::string_view) {
            if (depth > 2 || pick(4) != 0) return;
            ++depth;
            for (int i = pick(6); i > 0; --i) step();
            --depth;
        };
        for (int i = 0; i < 400; ++i) step();
        access.beforeWrite = nullptr;
        d.advance(5.0);

        for (const auto& [number, to] : last) EXPECT_EQ(d.frameOf(number), rect(to)) << "window " << number;
        ASSERT_EQ(heard.size(), waits);
        // The last caller heard every window at its last frame; a window not moved yet counts
        // where it is.
        if (!heard.empty()) {
            for (const Landing& landing : heard.back()) {
                EXPECT_TRUE(landing.landed) << "window " << landing.window.handle;
                EXPECT_EQ(landing.frame, landing.target);
            }
        }
        EXPECT_FALSE(animator.isAnimating());
    }
}

// A caller waiting for a window hears it once the final frame is written and the window manager
// (here 30 ms behind) has put it there: not during the glide, not at the write.
TEST_F(FrameAnimatorTest, AWaitingCallerHearsTheWindowOnceItReadsBackAtItsTarget) {
    desktop.window(todoWindow).writeLatency = 0.03;
    FrameAnimator animator(ports);
    const Frame target{0, 25, 720, 875};
    animator.move(win(todoWindow), editorPid, target, false);
    std::optional<std::vector<Landing>> heard;
    animator.whenLanded({win(todoWindow)}, 5, [&](std::vector<Landing> landings) { heard = landings; });
    desktop.runUntilIdle();
    EXPECT_EQ(positions(todoWindow).size(), 1u);  // written...
    desktop.advance(0.02);
    EXPECT_FALSE(heard);  // ...but not there yet
    desktop.advance(0.02);
    ASSERT_TRUE(heard);
    EXPECT_EQ(*heard, (std::vector<Landing>{{win(todoWindow), target, target, true}}));

    heard.reset();
    desktop.window(todoWindow).writeLatency = 0;
    animator.move(win(todoWindow), editorPid, {200, 100, 800, 600}, true);
    animator.whenLanded({win(todoWindow)}, 5, [&](std::vector<Landing> landings) { heard = landings; });
    desktop.advance(TileMotion::duration - 0.02);
    EXPECT_FALSE(heard);  // gliding
    desktop.advance(0.1);
    ASSERT_TRUE(heard);
    EXPECT_TRUE(heard->front().landed);

    // A newer move while the caller waits: it hears the newer target.
    heard.reset();
    const Frame newer{720, 25, 720, 875};
    animator.move(win(todoWindow), editorPid, {0, 25, 1440, 875}, true);
    animator.whenLanded({win(todoWindow), win(shellWindow)}, 5, [&](std::vector<Landing> landings) { heard = landings; });
    desktop.advance(0.1);
    animator.move(win(todoWindow), editorPid, newer, true);
    desktop.advance(1);
    ASSERT_TRUE(heard);
    const Frame shell{760, 300, 600, 400};  // not moved: where it is
    EXPECT_EQ(*heard, (std::vector<Landing>{{win(todoWindow), newer, newer, true}, {win(shellWindow), shell, shell, true}}));
}

// What the caller hears of windows that do not land: one the manager keeps where it is (told at
// the limit, with where it stayed), one that closed (no frame), and a terminal the manager keeps
// a few pixels short of its target, in whole character cells (landed), or at its largest size.
TEST_F(FrameAnimatorTest, TheCallerHearsWhereWindowsThatDidNotLandStayed) {
    struct Case {
        const char* name;
        std::function<void(sim::SimWindow&)> setup;
        bool close;
        std::optional<port::Rect> frame;
        bool landed;
        double heardAfter;  // seconds after the move
    };
    const Frame target{0, 25, 720, 875};
    const port::SizeHints cells{std::nullopt, std::nullopt, {7, 13}};
    const port::SizeHints small{std::nullopt, port::Size{500, 400}, {1, 1}};
    const std::vector<Case> cases = {
        {"refused", [](sim::SimWindow& w) { w.frozen = true; }, false, port::Rect{200, 100, 800, 600}, false, 2},
        {"closed", [](sim::SimWindow&) {}, true, std::nullopt, false, 0},
        {"in character cells", [&](sim::SimWindow& w) { w.sizeHints = cells; }, false, port::Rect{0, 25, 714, 871},
         true, 0},
        {"at its largest", [&](sim::SimWindow& w) { w.sizeHints = small; }, false, port::Rect{0, 25, 500, 400}, true,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim::SimDesktop d;
        populateStandardDesktop(d);
        c.setup(d.window(todoWindow));
        FrameAnimator animator(d.ports());
        const double asked = d.clock.now();
        animator.move(d.windowElement(todoWindow), editorPid, target, false);
        if (c.close) d.model.closeWindow(todoWindow);
        std::optional<std::vector<Landing>> heard;
        double when = 0;
        animator.whenLanded({d.windowElement(todoWindow)}, 2, [&](std::vector<Landing> landings) {
            heard = landings;
            when = d.clock.now() - asked;
        });
        d.advance(3);
        ASSERT_TRUE(heard);
        ASSERT_EQ(heard->size(), 1u);
        const Landing& landing = heard->front();
        EXPECT_EQ(landing.target, target);
        EXPECT_EQ(landing.frame ? std::optional(rect(*landing.frame)) : std::nullopt, c.frame);
        EXPECT_EQ(landing.landed, c.landed);
        EXPECT_NEAR(when, c.heardAfter, 0.02);
    }
}

}  // namespace
}  // namespace qb
