// The motion of an animated window move: its length, the ease-out curve, the frame at a point of
// the animation, and which of position and size is written first. The frame writer applies them.
#pragma once

#include <vector>

#include "core/tile/Frame.h"

namespace qb {

// Which window attribute is written first when a window is moved.
enum class AxisWrite { positionThenSize, sizeThenPosition };

namespace TileMotion {

// Seconds an animated move lasts.
inline constexpr double duration = 0.2;
// A window whose single frame write takes longer than this many seconds gets only its final frame.
inline constexpr double slowWrite = 0.012;

// 1 − (1 − p)³ with p the progress clamped to 0…1 (NaN counts as 0).
double easeOut(double progress);

// sizeThenPosition when the window shrinks by more than 1 square point, so that it never pokes
// past its target while the position lands first; positionThenSize otherwise.
AxisWrite attributeOrder(const Frame& from, const Frame& to);

// The frame at `progress` on the eased path from `from` to `to`; exactly `to` at progress 1.
Frame frame(const Frame& from, const Frame& to, double progress);

}  // namespace TileMotion

// `steps` frames evenly along the straight path, the last one `to` (no easing); `to` alone for a
// count of 1 or less.
std::vector<Frame> interpolatedFrames(const Frame& from, const Frame& to, int steps);

}  // namespace qb
