// The two palettes every view draws with, as plain 8-bit sRGB values: the app theme's fifteen
// colours and the window chrome's eleven. Each has a light and a dark value; the fixed chrome
// colours are the same in both.
#pragma once

#include <cstdint>

namespace qb::look {

enum class Appearance { light, dark };

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

enum class ThemeColor { bg, bg2, panel, line, fg, mute, green, blue, violet, warn, err, win, field, chrome, onAccent };
inline constexpr int themeColorCount = 15;

enum class ChromeColor { bar, fg, mute, line, green, blue, violet, close, minimize, zoom, glyph };
inline constexpr int chromeColorCount = 11;

Rgb themeColor(ThemeColor color, Appearance appearance);
Rgb chromeColor(ChromeColor color, Appearance appearance);

}  // namespace qb::look
