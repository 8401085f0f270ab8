// Measures and tables of the app theme, free of any toolkit: keycap sizes, the chord text to
// keycap labels rule, the button look by state, the tile and layout glyph tables, the logo
// badge and the window ring. Rectangles of the glyph tables are fractions of the unit square
// with the origin at the top left.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/look/Box.h"
#include "core/look/Palette.h"
#include "core/tile/TileSlot.h"

namespace qb::look {

enum class KeycapSize { small, regular, large };
enum class KeycapTint { neutral, green, blue, violet };

struct KeycapMetrics {
    double fontSize;
    double minSide;
    double padding;  // leading and trailing
    double radius;
    double edge;     // the solid bottom edge (shadow offset)
};
KeycapMetrics keycapMetrics(KeycapSize size);
ThemeColor keycapTintColor(KeycapTint tint);

// Outer size of one keycap whose label is `labelWidth` wide (the bottom edge not counted).
struct Extent {
    double width = 0, height = 0;
    friend bool operator==(const Extent&, const Extent&) = default;
};
Extent keycapExtent(double labelWidth, KeycapSize size);
inline constexpr double keycapSpacing = 3;

// The labels to draw for a chord text: its keycaps when it parses; the text itself as one cap
// when it does not; nothing for the empty text.
std::vector<std::string> keycapLabels(std::string_view chord);

// The button look.
enum class ButtonKind { primary, secondary, destructive };
struct Rgba {
    Rgb rgb;
    double alpha = 1;
    friend bool operator==(const Rgba&, const Rgba&) = default;
};
struct ButtonLook {
    Rgb fill;
    Rgba shade;        // alpha 0: none
    Rgba stroke;       // alpha 0 / width 0: none
    double strokeWidth = 0;
    Rgb text;
    double opacity = 1;
    friend bool operator==(const ButtonLook&, const ButtonLook&) = default;
};
ButtonLook buttonLook(ButtonKind kind, bool hovered, bool pressed, bool enabled, Appearance appearance);
inline constexpr double buttonRadius = 8, buttonPadX = 14, buttonPadY = 7, buttonFontSize = 13;

// Tile glyph: the slot's fractions (x, y, width, height), and the painted rectangle in a
// glyph w x h (inset by 1).
Box slotFraction(TileSlot slot);
Box tileGlyphRect(TileSlot slot, double width, double height);
inline constexpr double tileGlyphWidth = 28, tileGlyphHeight = 18;

struct GlyphBlock {
    double x, y, width, height;
    bool primary;
    friend bool operator==(const GlyphBlock&, const GlyphBlock&) = default;
};
// The blocks of a numbered layout's picture; numbers outside 1 to 5 give three rows.
std::span<const GlyphBlock> layoutBlocks(int number);
// A block painted in a glyph w x h (inset by 0.6).
Box layoutBlockRect(const GlyphBlock& block, double width, double height);
inline constexpr double layoutGlyphWidth = 30, layoutGlyphHeight = 20;

// The badge framing the logo: corner radius and logo size for a side.
struct BadgeGeometry {
    double radius, logoSize;
};
BadgeGeometry logoBadge(double side);

// A window ring: the ring window's frame (bottom-left) for a window frame given bottom-left,
// and the stroked rectangle inside the ring's own bounds.
inline constexpr double focusedRingOutset = 5, ringInset = 3, ringRadius = 10;
Box ringWindowFrame(const Box& window, bool focused);
Box ringPath(double width, double height);

}  // namespace qb::look
