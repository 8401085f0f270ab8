/*
 * Computes rectangles, radii and small choices for window chrome and logo marks, without drawing
 * or keeping state, so equal input gives equal output. The slim bar is laid out from both ends:
 * buttons or a mark at the left, keycaps at the right, and name and title in what remains. The
 * origin is at the bottom left, so larger y values are higher up. The other functions stand mostly
 * alone and give tiles, outlines, a letter mark or an adjusted window frame.
 */
#include "core/look/ChromeGeometry.h"

#include <algorithm>

#include "core/base/UnicodeText.h"

namespace qb::look {

int visibleButtonCount(bool hovering, SlimControls controls) {
    if (!hovering) return 0;
    return controls == SlimControls::closeOnly ? 1 : 3;
}

// Four points of padding on each side, but never narrower than 16: a label of 10 gives 18, a label
// of 5 gives 16.
double slimKeycapWidth(double labelWidth) { return std::max(labelWidth + 8, 16.0); }

SlimBarLayout slimBarLayout(const SlimBarInput& in) {
    SlimBarLayout out;
    const double W = in.width, H = in.height;
    const int shown = visibleButtonCount(in.hovering, in.controls);
    double bx = 8;
    for (int i = 0; i < shown; ++i, bx += 18) out.buttons.push_back({bx, (H - trafficSide) / 2, trafficSide, trafficSide});

    double x;
    if (in.hovering) {
        // Text starts after the buttons, at 62 for three and 26 for one. Without hovering it
        // starts at 32, six points after the mark.
        x = 8 + 18.0 * shown;
    } else {
        out.mark = Box{10, (H - 16) / 2, 16, 16};
        x = 32;
    }

    double reserved = 0;
    if (!in.keycapLabelWidths.empty()) {
        // Must use the same width and gap as the keycap loop below, or text would run under the
        // keycaps. Labels of 10 and 5 reserve 21 + 19 + 8 = 48.
        for (double w : in.keycapLabelWidths) reserved += slimKeycapWidth(w) + 3;
        reserved += 8;
    }
    out.textLimit = W - reserved - 8;

    // In a narrow bar the space can be negative; the inner max turns that into a width of 0.
    const double nameWidth = std::min(std::max(out.textLimit - x, 0.0), in.nameWidth);
    out.name = {x, (H - in.nameHeight) / 2, nameWidth, in.nameHeight};
    double next = x + nameWidth;
    if (in.hasPageTitle) {
        next += 6;
        // A title with 12 points or less to show is left out entirely.
        if (next < out.textLimit - 12) {
            const double w = std::min(std::max(out.textLimit - next, 0.0), in.titleWidth);
            out.title = Box{next, (H - in.titleHeight) / 2, w, in.titleHeight};
        }
    }

    out.keycaps.resize(in.keycapLabelWidths.size());
    double cx = W - 10;
    // Runs from the last label to the first because placing starts at the right edge; the index
    // still pairs each keycap with its label.
    for (std::size_t i = in.keycapLabelWidths.size(); i-- > 0;) {
        const double kw = slimKeycapWidth(in.keycapLabelWidths[i]);
        cx -= kw;
        out.keycaps[i] = {cx, (H - 16) / 2, kw, 16};
        cx -= 3;
    }
    return out;
}

bool topChromeHoverZone(double x, double y, double width, double height) {
    return x >= 0 && y >= 0 && x <= width && y <= height && x <= hoverZoneMaxX;
}

std::vector<Box> topChromeButtons(double height, SlimControls controls) {
    const int count = controls == SlimControls::closeOnly ? 1 : 3;
    // Seven points below the top edge, held at 0 when the height is too small for that.
    const double y = std::max(height - trafficSide - 7, 0.0);
    std::vector<Box> out;
    double x = 10;
    for (int i = 0; i < count; ++i, x += 18) out.push_back({x, y, trafficSide, trafficSide});
    return out;
}

OutlineStroke outlineStroke(const Box& bounds, double radius, double lineWidth) {
    // A stroke lies half on each side of its path, so moving the path in by half the width keeps
    // it inside the bounds. Width 2 and radius 8 give an inset of 1 and a radius of 7.
    return {bounds.inset(lineWidth / 2), std::max(radius - lineWidth / 2, 0.0), lineWidth};
}

OutlineStroke focusOutline(const Box& bounds, double radius, bool focused) {
    return outlineStroke(bounds, radius, focused ? 2 : 1);
}

// A full-height column at the left and two square tiles at the right. A 100 by 100 box gives gap
// 12 and tile 44, and the upper tile runs from 56 to 100.
LogoTiles logoImageTiles(const Box& r) {
    LogoTiles t;
    t.gap = std::max(0.12 * r.width, 1.0);
    t.tile = (r.width - t.gap) / 2;
    t.radius = std::max(0.16 * std::min(r.height, t.tile), 2.0);
    t.column = {r.x, r.y, t.tile, r.height};
    t.upper = {r.x + t.tile + t.gap, r.y + t.tile + t.gap, t.tile, t.tile};
    t.lower = {r.x + t.tile + t.gap, r.y, t.tile, t.tile};
    return t;
}

LogoTiles slimMarkTiles(const Box& r) {
    LogoTiles t;
    t.gap = 1.5;
    t.tile = (r.width - 1.5) / 2;
    t.radius = 2;
    t.column = {r.x, r.y, t.tile, r.height};
    t.upper = {r.x + t.tile + 1.5, r.y + t.tile + 1.5, t.tile, t.tile};
    t.lower = {r.x + t.tile + 1.5, r.y, t.tile, t.tile};
    return t;
}

LogoTiles logoViewTiles(double size) {
    LogoTiles t;
    t.gap = std::max(size * 0.12, 1.0);
    t.tile = (size - t.gap) * 0.5;
    t.radius = 2;
    t.column = {0, 0, t.tile, size};
    t.upper = {t.tile + t.gap, t.tile + t.gap, t.tile, t.tile};
    t.lower = {t.tile + t.gap, 0, t.tile, t.tile};
    return t;
}

LogoTiles templateMarkTiles(double width, double height) {
    LogoTiles t;
    t.gap = 2;
    t.tile = (width - 2) * 0.5;
    t.radius = 2;
    t.column = {0, 0, t.tile, height};
    t.upper = {t.tile + 2, t.tile + 2, t.tile, t.tile};
    t.lower = {t.tile + 2, 0, t.tile, t.tile};
    return t;
}

// Uppercasing can turn one character into several, so the sum runs over the whole result. "apple"
// gives "A", and 65 % 3 selects colour 2.
LetterMark letterMark(std::string_view text) {
    LetterMark out;
    if (text.empty()) return out;
    std::size_t offset = 0;
    UnicodeText::next(text, offset);
    out.letter = UnicodeText::uppercased(text.substr(0, offset));
    std::size_t at = 0;
    std::uint64_t sum = 0;
    while (at < out.letter.size()) sum += UnicodeText::next(out.letter, at);
    out.colorIndex = static_cast<int>(sum % 3);
    return out;
}

std::optional<Box> absorbedTitlebarFrame(const TitlebarAbsorb& window) {
    if (window.presized || window.absorbed || !window.wantsSlim) return std::nullopt;
    const double inset = window.inset;
    // Written as negated conditions so that NaN, which fails every comparison, is refused as well.
    if (!(inset > 12 && inset < 64) || !(window.contentHeight > 120)) return std::nullopt;
    const Box& f = window.frame;
    if (!(f.height - inset > 160)) return std::nullopt;
    // The bottom edge rises by the inset and the height shrinks by it, so the top edge stays put:
    // inset 28 and height 600 give 572.
    return Box{f.x, f.y + inset, f.width, f.height - inset};
}

}  // namespace qb::look
