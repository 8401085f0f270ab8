// The chrome's measures: slim bar layout, top strip zone and buttons, outline, logos, marks.
#include <gtest/gtest.h>

#include "core/look/ChromeGeometry.h"
#include "core/look/Palette.h"

namespace qb::look {
namespace {

// Pins the numbers that the chrome's layout and colour functions return for plain sizes and flags,
// so no window or drawing is needed. Every test builds its input in place and compares the
// returned boxes, strokes or colours with values worked out by hand. The strip's buttons, the logo
// tiles and the title bar frame count y up from the bottom edge, and the flip test covers the step
// from there to a y that counts down from the top.
TEST(SlimBarLayoutTest, ButtonsAndLeadingEdgeFollowHoverAndControls) {
    // buttonX steps by 18, a 14 wide button and a gap of 4, so the name starts 4 past the last
    // button: 44 + 14 + 4 = 62, or 8 + 14 + 4 = 26. Without hover the mark stands there instead
    // and the name starts 6 past it: 10 + 16 + 6 = 32.
    struct Case { bool hovering; SlimControls controls; std::vector<double> buttonX; double nameX; bool mark; };
    const Case cases[] = {
        {false, SlimControls::all, {}, 32, true},
        {true, SlimControls::all, {8, 26, 44}, 62, false},
        {true, SlimControls::closeOnly, {8}, 26, false},
    };
    for (const auto& c : cases) {
        SlimBarInput in{.width = 400, .hovering = c.hovering, .controls = c.controls, .nameWidth = 60, .nameHeight = 16, .keycapLabelWidths = {}};
        const auto out = slimBarLayout(in);
        std::vector<double> xs;
        for (const auto& b : out.buttons) {
            xs.push_back(b.x);
            // The box's own x is put into the expected value, so this checks y and size; the
            // positions are compared as a list below, which also catches a missing or extra
            // button.
            EXPECT_EQ(b, (Box{b.x, 7, 14, 14}));
        }
        EXPECT_EQ(xs, c.buttonX);
        EXPECT_EQ(out.name.x, c.nameX);
        EXPECT_EQ(out.mark.has_value(), c.mark);
        if (c.mark) {
            EXPECT_EQ(*out.mark, (Box{10, 6, 16, 16}));
        }
    }
}

TEST(SlimBarLayoutTest, KeycapsEndTenFromTheRightThreeApartAndReserveTheirWidth) {
    SlimBarInput in{.width = 400, .nameWidth = 50, .nameHeight = 16, .keycapLabelWidths = {6, 20}};
    const auto out = slimBarLayout(in);
    // widths max(6+8,16)=16 and 28; reserved (16+3)+(28+3)+8 = 58
    EXPECT_EQ(out.textLimit, 400 - 58 - 8);
    ASSERT_EQ(out.keycaps.size(), 2u);
    // The boxes keep the order of the labels but are placed from the right: the last ends at 362 +
    // 28 = 390, and the one before it at 343 + 16 = 359, three short of 362.
    EXPECT_EQ(out.keycaps[1], (Box{362, 6, 28, 16}));
    EXPECT_EQ(out.keycaps[0], (Box{343, 6, 16, 16}));
    EXPECT_EQ(slimBarLayout({.width = 400, .keycapLabelWidths = {}}).textLimit, 392);  // no keycaps: W - 8
}

TEST(SlimBarLayoutTest, NameAndTitleAreCutAtTheTextLimit) {
    // Title fits: drawn from name end + 6, cut at the limit.
    auto out = slimBarLayout({.width = 300, .nameWidth = 100, .nameHeight = 16, .hasPageTitle = true, .titleWidth = 500, .titleHeight = 16, .keycapLabelWidths = {}});
    EXPECT_EQ(out.name, (Box{32, 6, 100, 16}));
    ASSERT_TRUE(out.title.has_value());
    // The limit without keycaps is 300 - 8 = 292, so a title 500 wide gets the 154 that remain
    // after 138.
    EXPECT_EQ(*out.title, (Box{138, 6, 292 - 138, 16}));
    // Name end + 6 is not left of limit - 12: no title.
    out = slimBarLayout({.width = 300, .nameWidth = 242, .nameHeight = 16, .hasPageTitle = true, .titleWidth = 50, .titleHeight = 16, .keycapLabelWidths = {}});
    // 32 + 242 + 6 = 280 equals 292 - 12, so the bound itself already drops the title while the
    // name stays whole.
    EXPECT_EQ(out.name.width, 242);
    EXPECT_FALSE(out.title.has_value());
    out = slimBarLayout({.width = 300, .nameWidth = 241.5, .nameHeight = 16, .hasPageTitle = true, .titleWidth = 50, .titleHeight = 16, .keycapLabelWidths = {}});
    // Half a unit less puts the title's start at 279.5, left of 280, and it is back.
    EXPECT_TRUE(out.title.has_value());
    // Keycaps reaching the mark: name width 0, no title.
    out = slimBarLayout({.width = 60, .nameWidth = 80, .nameHeight = 16, .hasPageTitle = true, .titleWidth = 50, .titleHeight = 16, .keycapLabelWidths = {10}});
    // One keycap of 10 + 8 = 18 reserves 18 + 3 + 8 = 29, which puts the limit at 60 - 29 - 8 =
    // 23, left of the name's start at 32; the width stops at 0 instead of going to -9.
    EXPECT_EQ(out.name.width, 0);
    EXPECT_FALSE(out.title.has_value());
}

TEST(TopChromeTest, HoverZoneEndsAtX108AndButtonsStandSevenBelowTheTop) {
    // The right bound belongs to the zone: 108 is inside, 108.5 is not.
    EXPECT_TRUE(topChromeHoverZone(108, 10, 500, 32));
    EXPECT_FALSE(topChromeHoverZone(108.5, 10, 500, 32));
    EXPECT_FALSE(topChromeHoverZone(50, 33, 500, 32));
    EXPECT_FALSE(topChromeHoverZone(-1, 10, 500, 32));
    const auto all = topChromeButtons(32, SlimControls::all);
    ASSERT_EQ(all.size(), 3u);
    // y counts up from the bottom of the strip: 32 - 7 - 14 = 11.
    EXPECT_EQ(all[0], (Box{10, 11, 14, 14}));
    EXPECT_EQ(all[1].x, 28);
    EXPECT_EQ(all[2].x, 46);
    const auto one = topChromeButtons(20, SlimControls::closeOnly);
    ASSERT_EQ(one.size(), 1u);
    // A strip only 20 high would give 20 - 7 - 14 = -1, so y is held at 0.
    EXPECT_EQ(one[0], (Box{10, 0, 14, 14}));
}

TEST(OutlineTest, WidthInsetAndRadiusByFocus) {
    const Box b{0, 0, 100, 80};
    // The path is inset by half the stroke's width, so a stroke centred on it stays within the
    // box, and the radius shrinks by the same amount: width 2 gives 10 - 1 = 9, width 1 gives 10 -
    // 0.5 = 9.5.
    EXPECT_EQ(focusOutline(b, 10, true), (OutlineStroke{{1, 1, 98, 78}, 9, 2}));
    EXPECT_EQ(focusOutline(b, 10, false), (OutlineStroke{{0.5, 0.5, 99, 79}, 9.5, 1}));
    EXPECT_EQ(focusOutline(b, 0.5, true).radius, 0);  // never negative
    EXPECT_EQ(focusOutline(b, 0, false).radius, 0);
}

TEST(LogoTest, ImageMarkViewAndTemplateProportions) {
    auto t = logoImageTiles({0, 0, 64, 64});
    // The gap is 0.12 of the side, the tile half of what is left, (64 - 7.68) / 2 = 28.16, and the
    // radius 0.16 of the tile.
    EXPECT_DOUBLE_EQ(t.gap, 7.68);
    EXPECT_DOUBLE_EQ(t.tile, 28.16);
    EXPECT_DOUBLE_EQ(t.radius, 4.5056);
    EXPECT_EQ(t.column, (Box{0, 0, 28.16, 64}));
    EXPECT_DOUBLE_EQ(t.upper.x, 35.84);
    EXPECT_DOUBLE_EQ(t.upper.y, 35.84);
    EXPECT_DOUBLE_EQ(t.lower.y, 0);
    t = logoImageTiles({0, 0, 10, 10});
    EXPECT_DOUBLE_EQ(t.gap, 1.2);
    EXPECT_DOUBLE_EQ(t.tile, 4.4);
    // 0.16 * 4.4 = 0.704 is below the smallest radius, 2.
    EXPECT_EQ(t.radius, 2);
    t = logoImageTiles({0, 0, 1, 1});
    // The gap has a floor of 1, which here uses up the whole side and leaves tiles of 0.
    EXPECT_EQ(t.gap, 1);
    EXPECT_EQ(t.tile, 0);
    // Two tiles of 7.25 leave 1.5 of the 16 between them, not the 0.12 * 16 = 1.92 of the image
    // logo.
    EXPECT_EQ(slimMarkTiles({10, 6, 16, 16}).tile, 7.25);
    EXPECT_DOUBLE_EQ(logoViewTiles(15).gap, 1.8);
    EXPECT_DOUBLE_EQ(logoViewTiles(15).tile, 6.6);
    EXPECT_EQ(logoViewTiles(5).gap, 1);
    EXPECT_EQ(logoViewTiles(5).tile, 2);
    t = templateMarkTiles(18, 18);
    EXPECT_EQ(t.column, (Box{0, 0, 8, 18}));
    EXPECT_EQ(t.upper, (Box{10, 10, 8, 8}));
    EXPECT_EQ(t.lower, (Box{10, 0, 8, 8}));
}

TEST(LetterMarkTest, FirstLetterUpperCasedAndColourBySum) {
    struct Case { const char* text; const char* letter; int index; };
    // The index is the sum of the upper-cased letter's code points modulo 3: N is 78 and gives 0,
    // C is 67 and gives 1, M is 77 and gives 2. ß becomes two letters when upper-cased, so both
    // count.
    const Case cases[] = {
        {"Notion", "N", 0}, {"calendar", "C", 1}, {"Mail", "M", 2}, {"", "", 0},
        {"ßtraße", "SS", (83 + 83) % 3}, {"élan", "É", 0xC9 % 3},
    };
    for (const auto& c : cases) EXPECT_EQ(letterMark(c.text), (LetterMark{c.letter, c.index})) << c.text;
}

TEST(PaletteTest, LightAndDarkValues) {
    EXPECT_EQ(themeColor(ThemeColor::fg, Appearance::light), (Rgb{27, 29, 33}));
    EXPECT_EQ(themeColor(ThemeColor::fg, Appearance::dark), (Rgb{230, 237, 243}));
    EXPECT_EQ(themeColor(ThemeColor::onAccent, Appearance::dark), (Rgb{11, 13, 16}));
    EXPECT_EQ(themeColor(ThemeColor::chrome, Appearance::light), (Rgb{236, 235, 230}));
    EXPECT_EQ(chromeColor(ChromeColor::violet, Appearance::dark), (Rgb{210, 168, 255}));
    // Comparing the two calls holds the close colour to one value in both appearances without
    // fixing that value here.
    EXPECT_EQ(chromeColor(ChromeColor::close, Appearance::light), chromeColor(ChromeColor::close, Appearance::dark));
    EXPECT_EQ(chromeColor(ChromeColor::glyph, Appearance::light), (Rgb{11, 13, 16}));
}

TEST(FlipTest, BottomLeftToTopLeft) {
    // The new y is height - y - box height, here 28 - 6 - 16 = 6; x and size stay.
    EXPECT_EQ(flipped({10, 6, 16, 16}, 28), (Box{10, 6, 16, 16}));
    EXPECT_EQ(flipped({10, 11, 14, 14}, 32), (Box{10, 7, 14, 14}));
    EXPECT_EQ(flipped({0, 0, 100, 1}, 28), (Box{0, 27, 100, 1}));
}

TEST(TitlebarAbsorbTest, ShrinksOnceWithTheTopKeptInsideTheLimitsOnly) {
    const Box window{100, 200, 800, 600};
    struct Case {
        const char* what;
        // Filled in the order presized, absorbed before, slim, inset, content height, window.
        TitlebarAbsorb in;
        std::optional<Box> want;
    };
    // The limits are exclusive: an inset between 12 and 64, content above 120 and more than 160
    // left. The first row raises y to 200 + 28 and cuts the height to 600 - 28, so the top edge
    // stays at 800; the second leaves 173 - 12.5 = 160.5 and passes, while 188 - 28 = 160 does
    // not.
    const Case cases[] = {
        {"an inset of 28", {false, false, true, 28, 600, window}, Box{100, 228, 800, 572}},
        {"just inside every limit", {false, false, true, 12.5, 120.5, {0, 0, 100, 173}}, Box{0, 12.5, 100, 160.5}},
        {"inset exactly 12", {false, false, true, 12, 600, window}, std::nullopt},
        {"inset exactly 64", {false, false, true, 64, 600, window}, std::nullopt},
        {"content exactly 120", {false, false, true, 28, 120, window}, std::nullopt},
        {"exactly 160 left", {false, false, true, 28, 600, {0, 0, 800, 188}}, std::nullopt},
        {"presized", {true, false, true, 28, 600, window}, std::nullopt},
        {"absorbed before", {false, true, true, 28, 600, window}, std::nullopt},
        {"not slim", {false, false, false, 28, 600, window}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(absorbedTitlebarFrame(c.in), c.want);
    }
}

}  // namespace
}  // namespace qb::look
