// Device and logical pixels of top-level windows.
#include "ui/chrome/DevicePixels.h"

#include <QGuiApplication>
#include <QScreen>
#include <QtMath>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace qb::ui::DevicePixels {

namespace {

// A screen's device rectangle: Qt keeps its top-left corner and scales its size.
QRect deviceGeometry(const QScreen* screen) {
    // A screen at 1920,0 of 1536 by 864 logical pixels with factor 1.25 gives 1920 by 1080 device
    // pixels, still at 1920,0.
    const QRect logical = screen->geometry();
    const double factor = screen->devicePixelRatio();
    return {logical.topLeft(), QSize(qRound(logical.width() * factor), qRound(logical.height() * factor))};
}

// The flag says which kind of pixels the point is in. A point on no screen, as in a gap between
// two, gets the primary screen; the result is null only when there is no primary screen either.
const QScreen* holding(const QPoint& at, bool device) {
    for (const QScreen* screen : QGuiApplication::screens()) {
        if ((device ? deviceGeometry(screen) : screen->geometry()).contains(at)) return screen;
    }
    return QGuiApplication::primaryScreen();
}

}  // namespace

double scale() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->devicePixelRatio() : 1.0;
}

// With origin 1920 and factor 1.25, logical 1923 lies 3 from the origin, which scales to 3.75 and
// rounds to 4, giving device 1924.
int deviceOf(int logical, int origin, double factor) { return origin + qRound((logical - origin) * factor); }

// Divides back, then checks the result and its two neighbours by the forward rounding. At origin 0
// and factor 1.25, logical 1, 2 and 3 land on device 1, 3 and 4, so nothing reaches device 2. The
// guess there is 2, and it stays because a neighbour must be strictly nearer to win. The factor
// must not be zero.
int logicalOf(int device, int origin, double factor) {
    const int guess = origin + static_cast<int>(std::lround((device - origin) / factor));
    int best = guess;
    for (int candidate : {guess - 1, guess + 1}) {
        if (std::abs(deviceOf(candidate, origin, factor) - device) < std::abs(deviceOf(best, origin, factor) - device)) {
            best = candidate;
        }
    }
    return best;
}

int logicalLength(int device, double factor) { return logicalOf(device, 0, factor); }

QRect toLogical(const QRect& device) {
    const QScreen* screen = holding(device.center(), true);
    if (!screen) return device;
    const double factor = screen->devicePixelRatio();
    const QPoint origin = screen->geometry().topLeft();
    const int x = logicalOf(device.x(), origin.x(), factor);
    const int y = logicalOf(device.y(), origin.y(), factor);
    // The size that brings the far edges nearest to the wanted ones, wherever the near edges fell.
    const int width = logicalLength(device.x() + device.width() - deviceOf(x, origin.x(), factor), factor);
    // At origin 0 and factor 1.25, a rectangle from 2 to 12 gets y 2, which lands on 3. The 9
    // pixels left up to 12 give a height of 7, which scales to 9 and ends on 12. Converting the
    // full height of 10 would give 8 and end on 13.
    const int height = logicalLength(device.y() + device.height() - deviceOf(y, origin.y(), factor), factor);
    // A thin rectangle can round down to nothing, so each side is kept at 1 or more.
    return {x, y, std::max(1, width), std::max(1, height)};
}

QRect toLogicalFromBottomLeft(double x, double y, double width, double height, double flipHeight) {
    const auto whole = [](double v) { return static_cast<int>(std::lround(v)); };
    // The top edge is what remains above the frame: in a space 1080 high, a frame at y 100 and 300
    // tall starts 680 from the top.
    return toLogical(QRect(whole(x), whole(flipHeight - y - height), std::max(1, whole(width)), std::max(1, whole(height))));
}

QRect toDevice(const QRect& logical) {
    const QScreen* screen = holding(logical.center(), false);
    if (!screen) return logical;
    const double factor = screen->devicePixelRatio();
    const QPoint origin = screen->geometry().topLeft();
    // Size and position round apart, so the far edge can miss its own scaled place: at origin 0
    // and factor 1.25, x 2 with width 2 becomes 3 with width 3 and ends on 6, while logical 4
    // lands on 5.
    return {deviceOf(logical.x(), origin.x(), factor), deviceOf(logical.y(), origin.y(), factor),
            qRound(logical.width() * factor), qRound(logical.height() * factor)};
}

QSize toLogical(const QSize& device) {
    // A size with a side of zero or less is handed back unchanged, not raised to 1.
    if (device.isEmpty()) return device;
    const double factor = scale();
    return {std::max(1, logicalLength(device.width(), factor)), std::max(1, logicalLength(device.height(), factor))};
}

}  // namespace qb::ui::DevicePixels
