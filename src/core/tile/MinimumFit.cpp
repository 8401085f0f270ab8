// Growing a frame inward to a window's minimum size.
#include "core/tile/MinimumFit.h"

#include <algorithm>
#include <cmath>

#include "core/base/Decimal.h"

namespace qb {

namespace {

// One axis: start and length of the frame, the minimum length, the work area's span. False
// when the frame was long enough.
bool grow(double& start, double& length, double minimum, double areaStart, double areaLength) {
    if (!(minimum > length)) return false;
    const double before = start - areaStart;
    const double after = areaStart + areaLength - (start + length);
    if (after < before) start += length - minimum;
    length = minimum;
    start = std::min(start, areaStart + areaLength - length);
    start = std::max(start, areaStart);
    return true;
}

std::string pixels(double value) { return decimalText(static_cast<long long>(std::lround(value))) + " pixels"; }

}  // namespace

MinimumFit fitMinimum(const Frame& to, double minimumWidth, double minimumHeight, const Frame& area) {
    MinimumFit fit;
    fit.frame = to;
    fit.minimumWidth = minimumWidth;
    fit.minimumHeight = minimumHeight;
    fit.wider = grow(fit.frame.x, fit.frame.width, minimumWidth, area.x, area.width);
    fit.taller = grow(fit.frame.y, fit.frame.height, minimumHeight, area.y, area.height);
    return fit;
}

std::string minimumSizeWords(const MinimumFit& fit) {
    if (fit.wider && fit.taller) {
        return "at least " + pixels(fit.minimumWidth) + " wide and " + pixels(fit.minimumHeight) + " tall";
    }
    if (fit.wider) return "at least " + pixels(fit.minimumWidth) + " wide";
    if (fit.taller) return "at least " + pixels(fit.minimumHeight) + " tall";
    return "";
}

}  // namespace qb
