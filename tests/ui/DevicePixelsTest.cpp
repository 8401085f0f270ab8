// Device and logical pixels at the scales desktops set (Xft.dpi 96, 100, 120, 144, 192): the
// logical coordinate chosen for a device pixel lands on it, or beside it where Qt cannot reach it,
// and Qt reads the window back at that same logical coordinate, so placing it again moves nothing.
#include <QtMath>

#include <gtest/gtest.h>

#include "ui/chrome/DevicePixels.h"

namespace qb::ui::test {
namespace {

using namespace DevicePixels;

TEST(DevicePixelsTest, EveryDevicePixelGetsTheNearestLogicalOneWhichReadsBackAsItself) {
    for (const double factor : {1.0, 100.0 / 96, 1.25, 1.5, 2.0}) {
        for (const int origin : {0, 1280}) {
            SCOPED_TRACE("factor " + std::to_string(factor) + ", screen at " + std::to_string(origin));
            int missed = 0;
            for (int device = origin - 50; device < origin + 2000; ++device) {
                const int logical = logicalOf(device, origin, factor);
                const int placed = deviceOf(logical, origin, factor);
                ASSERT_LE(std::abs(placed - device), 1) << device;
                missed += placed != device;
                // What Qt makes of the window's device position when the server reports it.
                ASSERT_EQ(origin + qRound((placed - origin) / factor), logical) << device;
            }
            // Whole factors reach every pixel they can: all at 1, every other one at 2.
            if (factor == 1.0) {
                EXPECT_EQ(missed, 0);
            } else if (factor == 2.0) {
                EXPECT_EQ(missed, 1025);
            }
        }
    }
}

TEST(DevicePixelsTest, LengthsComeOutAtTheNearestDeviceLengthQtRoundsTo) {
    for (const double factor : {1.0, 100.0 / 96, 1.25, 1.5, 2.0}) {
        for (int device = 1; device < 2000; ++device) {
            const int logical = logicalLength(device, factor);
            ASSERT_LE(std::abs(qRound(logical * factor) - device), 1) << factor << " " << device;
        }
    }
    // The window of the report: 958 pixels wide at 1.25 is 766 logical ones.
    EXPECT_EQ(logicalLength(958, 1.25), 766);
    EXPECT_EQ(logicalOf(961, 0, 1.25), 769);
}

}  // namespace
}  // namespace qb::ui::test
