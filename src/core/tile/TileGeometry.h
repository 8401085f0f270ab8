// Where tiles go: the frame of a slot inside a screen's usable area with gaps, the frames of the
// numbered layouts, vertical stacks, the slot a window already occupies and the neighbouring slot
// in a direction. All frames are top-left; a negative gap counts as 0.
#pragma once

#include <optional>
#include <vector>

#include "core/tile/Direction.h"
#include "core/tile/Frame.h"
#include "core/tile/LayoutKind.h"
#include "core/tile/TileSlot.h"

namespace qb {

// The frame of `slot` inside `screen` (a usable area): a gap before, between and after the bands
// of the slot's grid. On a screen too small for its gaps each band keeps at least one point of
// the row's usable length, and `fill` is at least 1 × 1.
Frame frameForTile(TileSlot slot, const Frame& screen, double gap);

// One frame per window for a layout (a count below 1 counts as 1): the main slots in order, then
// the rest stacked in the layout's stacking slot. The caller pairs them with its windows.
std::vector<Frame> framesForLayout(LayoutKind kind, int windowCount, const Frame& screen, double gap);

// `count` frames of equal height stacked top to bottom inside `frame` with `gap` between them
// (each at least 1 high); the frame itself alone when the count is 1 or less.
std::vector<Frame> stack(const Frame& frame, int count, double gap);

// The slot whose frame is nearest to `window` by the sum of the four absolute differences, when
// that sum is at most 4 × tolerance; of equally near slots the earlier in declaration order.
std::optional<TileSlot> inferSlot(const Frame& window, const Frame& screen, double gap, double tolerance);

// The slot next to `slot` in `direction` within the same family; nullopt at an edge and for fill.
std::optional<TileSlot> adjacentSlot(TileSlot slot, Direction direction);

}  // namespace qb
