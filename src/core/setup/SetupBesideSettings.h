// Where the setup window goes while the user works in a system settings window: beside it when
// there is room, otherwise over it while covering as little of its permission list as possible.
// Pure geometry in the bottom-left space of screens (y grows upwards).
#pragma once

#include "core/tile/Frame.h"

namespace qb::SetupBesideSettings {

inline constexpr double gap = 16;               // between the two windows
inline constexpr double pollSeconds = 3;        // how long the controller keeps looking
inline constexpr double pollInterval = 0.2;     // pause between two looks
inline constexpr double sidebarWidth = 240;     // the settings sidebar left of the list
inline constexpr double minimumWindowWidth = 240;
inline constexpr double minimumWindowHeight = 180;

// The part of `frame` right of a sidebar of that width: the inset is the width limited to
// 0 ... frame width - 1 (0 for a frame narrower than 1, or a negative width); the result keeps
// y and height and is max(width - inset, 1) wide.
Frame accessibilityListFrame(const Frame& frame, double sidebarWidth);

// The setup window's new frame, max(width, 1) x max(height, 1):
//  - vertically its top is aligned with the anchor's top, kept inside `visible` (a window at
//    least as tall as `visible` hangs from its top edge);
//  - horizontally `gap` beside the anchor on the side with more room (the right on a tie) when
//    a side fits inside `visible` (0.01 tolerance); otherwise, of the positions ending at the
//    list's left edge, starting at its right edge, and the two beside positions (each clamped
//    into `visible`), the one that first covers the least of the anchor's list (sidebar 240),
//    then lies nearest the anchor, then nearest the list, then furthest left; differences of
//    0.5 or less count as equal, except for the last measure.
Frame setupWindowBesideSettings(double windowWidth, double windowHeight, const Frame& anchor, const Frame& visible,
                                double gap);

}  // namespace qb::SetupBesideSettings
