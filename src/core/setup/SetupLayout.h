// Fixed metrics of the setup window in points; the setup window lays itself out with them.
#pragma once

namespace qb::SetupLayout {

inline constexpr double windowWidth = 760;
inline constexpr double railWidth = 190;
inline constexpr double contentInset = 24;
inline constexpr double gap = 16;
inline constexpr double scrollTop = 12;
inline constexpr double footerVertical = 10;
inline constexpr double footerButtonHeight = 32;
inline constexpr double eyebrowHeight = 14;
inline constexpr double headlineHeight = 34;
inline constexpr double leadHeight = 18;
inline constexpr double openButtonHeight = 34;
inline constexpr double tileHeight = 112;
inline constexpr double statusHeight = 22;
inline constexpr double videoMaxWidth = 520;
inline constexpr double maxWindowHeight = 680;

// Derived metrics.
inline constexpr double contentWidth = windowWidth - railWidth - 2 * contentInset;
// Eyebrow, headline, lead, open button, drag tile and status line, with a gap after each.
inline constexpr double stackBelowVideo =
    eyebrowHeight + headlineHeight + leadHeight + openButtonHeight + tileHeight + statusHeight + 6 * gap;
inline constexpr double chromeHeight = scrollTop + 2 * footerVertical + footerButtonHeight;
inline constexpr double videoHeight = 280;
inline constexpr double videoWidth = videoHeight * 16 / 10;  // the demo clip is 16:10
inline constexpr double windowHeight = chromeHeight + videoHeight + stackBelowVideo;

static_assert(contentWidth == 522 && stackBelowVideo == 330 && chromeHeight == 64);
static_assert(videoWidth == 448 && windowHeight == 674 && windowHeight <= maxWindowHeight);
static_assert(videoWidth <= videoMaxWidth && videoWidth <= contentWidth);

}  // namespace qb::SetupLayout
