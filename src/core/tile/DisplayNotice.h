// The small notice shown when a display move has nowhere to go: its text, how long it stays, and
// where its panel goes on the screen.
#pragma once

#include <optional>
#include <string_view>

#include "core/tile/Frame.h"

namespace qb {

namespace DisplayNotice {

inline constexpr std::string_view onlyOne = "Only one display connected";
inline constexpr double seconds = 1;

}  // namespace DisplayNotice

// The size a notice panel wants, in points.
struct NoticeSize {
    double width = 0;
    double height = 0;

    friend bool operator==(const NoticeSize&, const NoticeSize&) = default;
};

// The notice panel's frame on `screen` (a usable area): just above the window it is about, else
// just below it, kept 8 points from every screen edge when it fits; without a window, below a
// line 48 points from the screen's top, centred. The width is at most the screen's less 16.
Frame displayNoticeFrame(const std::optional<Frame>& near, NoticeSize panel, const Frame& screen);

}  // namespace qb
