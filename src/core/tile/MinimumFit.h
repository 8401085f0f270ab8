// A window that cannot shrink to the frame asked for (its minimum size is larger): the frame it
// takes instead, inside the work area, and the words that tell the user. The controller fits
// every target with it; the frame writer writes the result.
#pragma once

#include <string>

#include "core/tile/Frame.h"

namespace qb {

struct MinimumFit {
    Frame frame;           // `to`, grown to the minimum along each axis where it falls short
    bool wider = false;    // the minimum width is more than `to`'s
    bool taller = false;   // the minimum height is more than `to`'s
    double minimumWidth = 0;
    double minimumHeight = 0;

    bool grown() const { return wider || taller; }
};

// Along each axis where the minimum exceeds `to`, the window grows away from the edge of `to`
// that lies nearer the work area's edge (that edge holds, as a tile's outer edge does; the
// start edge when both are as near), and is then moved back inside `area` as far as needed; a
// window larger than the area starts at its start edge. An axis that fits is left as it is,
// even outside the area (a nudge may leave the screen sideways).
MinimumFit fitMinimum(const Frame& to, double minimumWidth, double minimumHeight, const Frame& area);

// How large the window is at least, for the axes it grew along: "at least 461 pixels wide",
// "at least 741 pixels tall", "at least 1366 pixels wide and 741 pixels tall"; empty when it
// did not grow.
std::string minimumSizeWords(const MinimumFit& fit);

}  // namespace qb
