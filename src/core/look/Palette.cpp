/*
 * Answers colour lookups from two constant tables, one for the app theme and one for the window
 * chrome. Each row holds a light and a dark value, and the enumerator's numeric value is the row's
 * index, so the tables and the enums in the header must keep the same order. Nothing is computed
 * or changed at run time.
 */
#include "core/look/Palette.h"

#include <array>
#include <utility>

namespace qb::look {
namespace {

using Pair = std::pair<Rgb, Rgb>;  // light, dark

// A colour added to ThemeColor needs its row at the same place and themeColorCount raised. A
// missing row at the end would still compile and read as black; one too many does not compile.
constexpr std::array<Pair, themeColorCount> theme = {{
    {{246, 245, 241}, {11, 13, 16}},    // bg
    {{238, 236, 230}, {17, 21, 26}},    // bg2
    {{255, 255, 255}, {21, 26, 33}},    // panel
    {{220, 217, 208}, {35, 42, 51}},    // line
    {{27, 29, 33}, {230, 237, 243}},    // fg
    {{95, 99, 106}, {139, 150, 163}},   // mute
    {{26, 127, 55}, {126, 231, 135}},   // green
    {{9, 105, 218}, {121, 192, 255}},   // blue
    {{130, 80, 223}, {210, 168, 255}},  // violet
    {{154, 91, 0}, {255, 166, 87}},     // warn
    {{207, 34, 46}, {255, 123, 114}},   // err
    {{251, 250, 247}, {20, 25, 32}},    // win
    {{255, 255, 255}, {14, 18, 22}},    // field
    {{236, 235, 230}, {26, 31, 39}},    // chrome
    {{255, 255, 255}, {11, 13, 16}},    // onAccent
}};

// The rows from bar to violet repeat the theme's win, fg, mute, line, green, blue and violet, so a
// change to one table has to be made in both to keep them matching.
constexpr std::array<Pair, chromeColorCount> chrome = {{
    {{251, 250, 247}, {20, 25, 32}},    // bar
    {{27, 29, 33}, {230, 237, 243}},    // fg
    {{95, 99, 106}, {139, 150, 163}},   // mute
    {{220, 217, 208}, {35, 42, 51}},    // line
    {{26, 127, 55}, {126, 231, 135}},   // green
    {{9, 105, 218}, {121, 192, 255}},   // blue
    {{130, 80, 223}, {210, 168, 255}},  // violet
    {{255, 95, 87}, {255, 95, 87}},     // close
    {{255, 166, 87}, {255, 166, 87}},   // minimize
    {{126, 231, 135}, {126, 231, 135}}, // zoom
    {{11, 13, 16}, {11, 13, 16}},       // glyph
}};

}  // namespace

Rgb themeColor(ThemeColor color, Appearance appearance) {
    const auto& pair = theme[static_cast<std::size_t>(color)];
    return appearance == Appearance::light ? pair.first : pair.second;
}

Rgb chromeColor(ChromeColor color, Appearance appearance) {
    const auto& pair = chrome[static_cast<std::size_t>(color)];
    return appearance == Appearance::light ? pair.first : pair.second;
}

}  // namespace qb::look
