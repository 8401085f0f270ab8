// The theme's measures: keycaps, chord labels, button looks, glyph tables, badge and rings.
#include <gtest/gtest.h>

#include "core/look/ThemeGeometry.h"

namespace qb::look {
namespace {

// Checks the sizes, colours and rectangles that the theme computes from plain arguments, without
// drawing. A keycap is as wide as its label plus padding but no narrower than it is high: at the
// small size 30 gives 40, while 7 is widened to 20. Glyphs start as fractions of a unit square,
// which are then scaled to the wanted size and inset.
TEST(KeycapTest, MetricsAndExtentBySize) {
    EXPECT_EQ(keycapExtent(7, KeycapSize::small), (Extent{20, 20}));
    EXPECT_EQ(keycapExtent(30, KeycapSize::small), (Extent{40, 20}));
    EXPECT_EQ(keycapExtent(9, KeycapSize::large), (Extent{36, 36}));
    EXPECT_EQ(keycapExtent(40, KeycapSize::regular), (Extent{54, 24}));
    EXPECT_EQ(keycapMetrics(KeycapSize::large).radius, 9);
    EXPECT_EQ(keycapMetrics(KeycapSize::large).edge, 3);
    EXPECT_EQ(keycapMetrics(KeycapSize::small).edge, 2);
    EXPECT_EQ(keycapMetrics(KeycapSize::regular).fontSize, 12);
}

TEST(KeycapTest, LabelsOfChordTexts) {
    using V = std::vector<std::string>;
    EXPECT_EQ(keycapLabels("ctrl+opt+left"), (V{"Ctrl", "Alt", "←"}));
    // Empty text gives no keycaps, while text that is no chord becomes one keycap, unchanged down
    // to its spaces.
    EXPECT_EQ(keycapLabels(""), V{});
    EXPECT_EQ(keycapLabels(" not a chord "), (V{" not a chord "}));
}

TEST(ButtonLookTest, FillShadeStrokeAndOpacityByState) {
    const auto L = Appearance::light;
    const Rgba none{{}, 0};
    // The flags run hovering, pressed, enabled. A disabled button keeps its fill and is dimmed as
    // a whole.
    auto b = buttonLook(ButtonKind::primary, false, false, false, L);
    EXPECT_EQ(b.fill, themeColor(ThemeColor::green, L));
    EXPECT_EQ(b.opacity, 0.45);
    EXPECT_EQ(b.shade, none);
    EXPECT_EQ(b.strokeWidth, 0);
    b = buttonLook(ButtonKind::primary, true, false, true, L);
    EXPECT_EQ(b.shade, (Rgba{{255, 255, 255}, 0.16}));
    b = buttonLook(ButtonKind::secondary, true, true, true, L);
    EXPECT_EQ(b.fill, themeColor(ThemeColor::panel, L));
    // With hovering and pressed both set, the black shade of the press wins over the white one.
    EXPECT_EQ(b.shade, (Rgba{{0, 0, 0}, 0.16}));
    b = buttonLook(ButtonKind::destructive, true, false, true, L);
    EXPECT_EQ(b.fill, themeColor(ThemeColor::panel, L));
    EXPECT_EQ(b.text, themeColor(ThemeColor::err, L));
    EXPECT_EQ(b.stroke, (Rgba{themeColor(ThemeColor::line, L), 1}));
    EXPECT_EQ(b.shade, none);
    EXPECT_EQ(buttonLook(ButtonKind::secondary, false, false, true, L).fill, themeColor(ThemeColor::chrome, L));
}

TEST(GlyphTest, TileGlyphRects) {
    EXPECT_EQ(tileGlyphRect(TileSlot::fill, 28, 18), (Box{1, 1, 26, 16}));
    // The quarter starts at 14, 9 and measures 14 by 9; an inset of 1 on each side gives 15, 10,
    // 12, 7.
    EXPECT_EQ(tileGlyphRect(TileSlot::bottomRight, 28, 18), (Box{15, 10, 12, 7}));
    EXPECT_EQ(slotFraction(TileSlot::rightThird), (Box{2.0 / 3.0, 0, 1.0 / 3.0, 1}));
    EXPECT_EQ(slotFraction(TileSlot::bottomHalf), (Box{0, 0.5, 1, 0.5}));
}

TEST(GlyphTest, LayoutBlocks) {
    EXPECT_EQ(layoutBlocks(1).size(), 2u);
    EXPECT_EQ(layoutBlocks(3).size(), 4u);
    const auto four = layoutBlocks(4);
    ASSERT_EQ(four.size(), 3u);
    EXPECT_DOUBLE_EQ(four[0].width * 30, 18.6);
    // Each side is inset by 0.6, so 1.2 goes off both width and height.
    EXPECT_EQ(layoutBlockRect(four[0], 30, 20), (Box{0.6, 0.6, 30 * 0.62 - 1.2, 18.8}));
    EXPECT_EQ(layoutBlocks(5)[2], (GlyphBlock{0.38, 0, 0.62, 1, false}));
    // Numbers without a layout of their own, zero and negative ones included, fall back to three
    // equal rows.
    for (int n : {0, 6, 99, -3}) {
        const auto rows = layoutBlocks(n);
        ASSERT_EQ(rows.size(), 3u) << n;
        EXPECT_EQ(rows[0], (GlyphBlock{0, 0, 1, 1.0 / 3.0, true}));
    }
    for (int n = 0; n <= 6; ++n) {
        const auto blocks = layoutBlocks(n);
        // The first block must be the primary one, whatever its size or place.
        for (std::size_t i = 0; i < blocks.size(); ++i) EXPECT_EQ(blocks[i].primary, i == 0);
    }
}

TEST(BadgeAndRingTest, Measures) {
    EXPECT_DOUBLE_EQ(logoBadge(64).radius, 14.08);
    EXPECT_DOUBLE_EQ(logoBadge(64).logoSize, 34.56);
    // The ring grows the frame by 5 on each side.
    EXPECT_EQ(ringWindowFrame({100, 200, 300, 400}, true), (Box{95, 195, 310, 410}));
    EXPECT_EQ(ringWindowFrame({100, 200, 300, 400}, false), (Box{100, 200, 300, 400}));
    // The path lies in the ring window's own coordinates, 3 in from each edge: 310 - 6 = 304.
    EXPECT_EQ(ringPath(310, 410), (Box{3, 3, 304, 404}));
}

}  // namespace
}  // namespace qb::look
