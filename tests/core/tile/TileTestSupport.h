// Printers and matchers that let tile tests compare frames whole and read failures as numbers.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string_view>

#include "core/tile/DisplayShift.h"
#include "core/tile/Frame.h"
#include "core/tile/TileAction.h"
#include "core/tile/TileSlot.h"

namespace qb {

inline void PrintTo(const Frame& f, std::ostream* os) {
    *os << "(" << f.x << ", " << f.y << ", " << f.width << ", " << f.height << ")";
}

inline void PrintTo(TileSlot slot, std::ostream* os) { *os << tileSlotName(slot); }

inline void PrintTo(const TileAction& action, std::ostream* os) { *os << action.token(); }

inline void PrintTo(const DisplayShift& shift, std::ostream* os) {
    if (shift.kind == DisplayShift::Kind::onlyOneDisplay) {
        *os << "onlyOneDisplay";
        return;
    }
    *os << "moved";
    PrintTo(shift.frame, os);
}

// A frame equal to `expected` in each of its four numbers up to floating-point rounding (four
// units in the last place), so that thirds can be written as decimals.
MATCHER_P(FrameEq, expected, "") {
    using ::testing::DoubleEq;
    using ::testing::ExplainMatchResult;
    return ExplainMatchResult(DoubleEq(expected.x), arg.x, result_listener) &&
           ExplainMatchResult(DoubleEq(expected.y), arg.y, result_listener) &&
           ExplainMatchResult(DoubleEq(expected.width), arg.width, result_listener) &&
           ExplainMatchResult(DoubleEq(expected.height), arg.height, result_listener);
}

}  // namespace qb
