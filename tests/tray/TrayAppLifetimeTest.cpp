// The tray app ended at once, before the tasks it puts off until after its start have come due,
// while the QApplication goes on (as a test that makes and ends apps in one process has it):
// none of those tasks runs on the app that is gone.
#include "TrayInProcess.h"

#include <QTimer>

namespace qb::tray::test {
namespace {

class TrayAppLifetimeTest : public TrayInProcess {};

TEST_F(TrayAppLifetimeTest, AnAppEndedRightAfterItsStartLeavesNoTaskToRunOnIt) {
    ASSERT_NO_FATAL_FAILURE(start("version = 1\n\n[general]\ncheck_for_updates = false\nonboarding_complete = true\n"));
    app_.reset();
    // By then every task put off at the start, and the ones those put off, have come due.
    QObject frame;
    bool due = false;
    QTimer::singleShot(TrayApp::panelAheadMs + 500, &frame, [&due] { due = true; });
    EXPECT_TRUE(spinUntil([&] { return due; }));
}

}  // namespace
}  // namespace qb::tray::test
