/*
 * Turns sizes, states and slot numbers into the measures, colours and rectangles a view paints.
 * Glyph shapes are kept as fractions of a unit square in constant tables, then scaled to the
 * glyph's size and inset just before painting. Button and tint colours come from the palette by
 * name, so one appearance value switches them all. The functions keep no state and can be called
 * in any order.
 */
#include "core/look/ThemeGeometry.h"

#include <algorithm>
#include <array>

#include "core/hotkey/HotkeyKeycaps.h"

namespace qb::look {

KeycapMetrics keycapMetrics(KeycapSize size) {
    switch (size) {
        case KeycapSize::small: return {11, 20, 5, 6, 2};
        case KeycapSize::regular: return {12, 24, 7, 6, 2};
        case KeycapSize::large: return {15, 36, 7, 9, 3};
    }
    // Reached only by a value outside the enumerators; it gets the regular size.
    return {12, 24, 7, 6, 2};
}

ThemeColor keycapTintColor(KeycapTint tint) {
    switch (tint) {
        case KeycapTint::neutral: return ThemeColor::fg;
        case KeycapTint::green: return ThemeColor::green;
        case KeycapTint::blue: return ThemeColor::blue;
        case KeycapTint::violet: return ThemeColor::violet;
    }
    return ThemeColor::fg;
}

Extent keycapExtent(double labelWidth, KeycapSize size) {
    const auto m = keycapMetrics(size);
    // The minimum side keeps short labels square: a small cap with a label 6 wide needs 6 + 2 * 5
    // = 16 and is drawn 20 wide, while a label 14 wide gives 24.
    return {std::max(labelWidth + 2 * m.padding, m.minSide), m.minSide};
}

std::vector<std::string> keycapLabels(std::string_view chord) {
    auto caps = hotkeyKeycaps(chord);
    if (!caps.empty()) return caps;
    if (chord.empty()) return {};
    return {std::string(chord)};
}

ButtonLook buttonLook(ButtonKind kind, bool hovered, bool pressed, bool enabled, Appearance a) {
    ButtonLook look;
    const auto c = [a](ThemeColor color) { return themeColor(color, a); };
    if (kind == ButtonKind::primary) {
        look.fill = c(ThemeColor::green);
        look.text = c(ThemeColor::onAccent);
        look.stroke = {{}, 0};
        look.strokeWidth = 0;
    } else {
        // Secondary and destructive buttons show hovering by a change of fill; the primary one
        // keeps its green and is lightened by the shade below.
        look.fill = hovered ? c(ThemeColor::panel) : c(ThemeColor::chrome);
        look.text = kind == ButtonKind::secondary ? c(ThemeColor::fg) : c(ThemeColor::err);
        look.stroke = {c(ThemeColor::line), 1};
        look.strokeWidth = 1;
    }
    // Pressed wins over hovered, so a primary button held under the pointer darkens. The shade is
    // a layer over the fill, black or white at 0.16.
    if (pressed) look.shade = {{0, 0, 0}, 0.16};
    else if (hovered && kind == ButtonKind::primary) look.shade = {{255, 255, 255}, 0.16};
    else look.shade = {{}, 0};
    // Disabling only fades the button; hover and press still alter its colours unless the caller
    // passes them as false.
    look.opacity = enabled ? 1 : 0.45;
    return look;
}

namespace {

constexpr double third = 1.0 / 3.0, twoThirds = 2.0 / 3.0;

// Indexed by the TileSlot value, so rows must stay in the enum's order. y grows downward here:
// topHalf starts at 0 and bottomHalf at 0.5.
constexpr std::array<Box, 14> slotTable = {{
    {0, 0, 0.5, 1},            // leftHalf
    {0.5, 0, 0.5, 1},          // rightHalf
    {0, 0, 1, 0.5},            // topHalf
    {0, 0.5, 1, 0.5},          // bottomHalf
    {0, 0, third, 1},          // leftThird
    {third, 0, third, 1},      // centerThird
    {twoThirds, 0, third, 1},  // rightThird
    {0, 0, twoThirds, 1},      // leftTwoThirds
    {third, 0, twoThirds, 1},  // rightTwoThirds
    {0, 0, 0.5, 0.5},          // topLeft
    {0.5, 0, 0.5, 0.5},        // topRight
    {0, 0.5, 0.5, 0.5},        // bottomLeft
    {0.5, 0.5, 0.5, 0.5},      // bottomRight
    {0, 0, 1, 1},              // fill
}};

// In this and the tables below, the first block is the one marked primary, and the blocks together
// fill the unit square.
constexpr std::array<GlyphBlock, 2> twoColumns = {{{0, 0, 0.5, 1, true}, {0.5, 0, 0.5, 1, false}}};
constexpr std::array<GlyphBlock, 3> threeColumns = {
    {{0, 0, third, 1, true}, {third, 0, third, 1, false}, {twoThirds, 0, third, 1, false}}};
constexpr std::array<GlyphBlock, 4> quarters = {{{0, 0, 0.5, 0.5, true},
                                                 {0.5, 0, 0.5, 0.5, false},
                                                 {0, 0.5, 0.5, 0.5, false},
                                                 {0.5, 0.5, 0.5, 0.5, false}}};
constexpr std::array<GlyphBlock, 3> mainLeft = {
    {{0, 0, 0.62, 1, true}, {0.62, 0, 0.38, 0.5, false}, {0.62, 0.5, 0.38, 0.5, false}}};
constexpr std::array<GlyphBlock, 3> mainRight = {
    {{0, 0, 0.38, 0.5, true}, {0, 0.5, 0.38, 0.5, false}, {0.38, 0, 0.62, 1, false}}};
constexpr std::array<GlyphBlock, 3> threeRows = {
    {{0, 0, 1, third, true}, {0, third, 1, third, false}, {0, twoThirds, 1, third, false}}};

}  // namespace

Box slotFraction(TileSlot slot) { return slotTable[static_cast<std::size_t>(slot)]; }

Box tileGlyphRect(TileSlot slot, double w, double h) {
    // Scaling comes before the inset, so the margin is the same at any glyph size: leftHalf in 28
    // x 18 is 14 x 18 before it is taken off.
    const Box f = slotFraction(slot);
    return Box{f.x * w, f.y * h, f.width * w, f.height * h}.inset(1);
}

// The spans point at constant tables that last for the whole program, so callers may keep them.
std::span<const GlyphBlock> layoutBlocks(int number) {
    switch (number) {
        case 1: return twoColumns;
        case 2: return threeColumns;
        case 3: return quarters;
        case 4: return mainLeft;
        case 5: return mainRight;
        default: return threeRows;
    }
}

Box layoutBlockRect(const GlyphBlock& b, double w, double h) {
    return Box{b.x * w, b.y * h, b.width * w, b.height * h}.inset(0.6);
}

BadgeGeometry logoBadge(double side) { return {0.22 * side, 0.54 * side}; }

Box ringWindowFrame(const Box& window, bool focused) {
    const double e = focused ? focusedRingOutset : 0;
    // The origin moves out by e and each side grows by 2e, which keeps the ring centred: a focused
    // window at x 50, 100 wide, gets a frame at 45, 110 wide.
    return {window.x - e, window.y - e, window.width + 2 * e, window.height + 2 * e};
}

// Measured from the ring's own corner, so the caller passes the size of the ring's frame, not its
// place on the screen.
Box ringPath(double width, double height) { return Box{0, 0, width, height}.inset(ringInset); }

}  // namespace qb::look
