// Display links on the real main loop: frames on the main thread on the clock's time line,
// none after invalidation, no link for an unknown screen.
#include "platform/qt/QtDisplayLinks.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/qt/EventLoopWait.h"
#include "platform/qt/QtClock.h"
#include "platform/qt/QtMainLoop.h"

namespace qb::qt {
namespace {

using test::drainFor;
using test::waitUntil;

// Checks on a real Qt event loop that a display link delivers frames and stops when told to. This
// class supplies the one known screen, id 7, to the links under test. waitUntil() runs the loop
// until frames have come; drainFor() then runs it a little longer, so that a frame arriving too
// late would be noticed.
class OneScreen : public port::ScreenPort {
public:
    std::vector<port::ScreenInfo> screens() override {
        return {{port::ScreenId{7}, {0, 0, 800, 600}, {0, 0, 800, 580}, 120}};
    }
    std::optional<port::ScreenId> mainScreen() override { return port::ScreenId{7}; }
    double flipHeight() override { return 600; }
};

class QtDisplayLinksTest : public testing::Test {
protected:
    OneScreen screens;
    QtClock clock;
    QtMainLoop loop;
    // Declared last because it is built from the three members above, which must exist before it
    // and outlive it.
    QtDisplayLinks links{screens, clock, loop};
};

TEST_F(QtDisplayLinksTest, UnknownScreenHasNoLink) {
    EXPECT_EQ(links.make(port::ScreenId{8}, {}, [](double) {}), nullptr);
}

TEST_F(QtDisplayLinksTest, FiresOnMainWithRisingTimestampsUntilInvalidated) {
    double before = clock.now();
    std::vector<double> stamps;
    bool allOnMain = true;
    // Declared ahead of its assignment so that the callback can capture it and invalidate the link
    // from within its own third frame.
    std::unique_ptr<port::DisplayLink> link;
    link = links.make(port::ScreenId{7}, {}, [&](double t) {
        allOnMain = allOnMain && loop.isMainThread();
        stamps.push_back(t);
        if (stamps.size() == 3) link->invalidate();
    });
    ASSERT_NE(link, nullptr);
    ASSERT_TRUE(waitUntil([&] { return stamps.size() >= 3; }));
    // A link still running would add a fourth stamp in this time and fail the exact count below.
    ASSERT_TRUE(drainFor(loop, 0.03));
    ASSERT_EQ(stamps.size(), 3u);
    EXPECT_TRUE(allOnMain);
    EXPECT_GE(stamps[0], before);
    EXPECT_LT(stamps[0], stamps[1]);
    EXPECT_LT(stamps[1], stamps[2]);
    EXPECT_LE(stamps[2], clock.now());
}

TEST_F(QtDisplayLinksTest, DestroyingTheLinkStopsIt) {
    int frames = 0;
    auto link = links.make(port::ScreenId{7}, {}, [&](double) { ++frames; });
    ASSERT_TRUE(waitUntil([&] { return frames >= 1; }));
    link.reset();
    // Read after the reset rather than taken as 1, since more than one frame may have run by then.
    int atReset = frames;
    ASSERT_TRUE(drainFor(loop, 0.03));
    EXPECT_EQ(frames, atReset);
}

}  // namespace
}  // namespace qb::qt
