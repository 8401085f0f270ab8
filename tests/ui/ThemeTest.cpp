// The theme's blocks offscreen: keycaps, buttons, status line, card, logo, badge, glyphs.
#include <QVBoxLayout>

#include <memory>

#include <gtest/gtest.h>

#include "ui/theme/Keycaps.h"
#include "ui/theme/ThemeWidgets.h"
#include "ViewTest.h"

namespace qb::ui {
namespace {

using look::Appearance;
using look::ThemeColor;
using namespace test;

// The appearance is passed in, not read from the scope in force, so an expected colour comes from
// the palette the test names.
QColor theme(ThemeColor c, Appearance a, double alpha = 1.0) { return qcolor(look::themeColor(c, a), alpha); }

// Checks the geometry a row reports as well as the pixels it paints. Both rows sit in a backdrop
// made with 0 as its last argument, and the samples use the row's own coordinates directly as
// image coordinates.
TEST(KeycapTest, NeutralAndTintedCapsInBothAppearances) {
    for (Appearance a : {Appearance::light, Appearance::dark}) {
        // Declared before the hosts, so it is destroyed after them: the widgets are built, painted
        // and deleted while this appearance is in force.
        AppearanceScope scope(a);
        auto* neutral = new KeycapRow({"L"}, KeycapTint::neutral, KeycapSize::large);
        std::unique_ptr<QWidget> host(backdrop(a, neutral, 0));
        EXPECT_EQ(neutral->sizeHint(), QSize(36, 39));
        QImage img = grabView(host.get(), std::string("keycap-neutral-") + suffix(a));
        // Left border at the middle height; the solid bottom edge under the cap.
        EXPECT_TRUE(colorNear(img, 0, 18, theme(ThemeColor::line, a), 40));
        // The cap is 36 by 39, so x 18 is its middle and y 37 the last row but one. The expected
        // colour is the foreground at 0.9 blended onto the window colour, hence the tolerance.
        EXPECT_TRUE(colorNear(img, 18, 37, over(theme(ThemeColor::fg, a), 0.9, theme(ThemeColor::win, a)), 12));

        auto* blue = new KeycapRow({"⇧", "⇧"}, KeycapTint::blue, KeycapSize::small);
        std::unique_ptr<QWidget> host2(backdrop(a, blue, 0));
        EXPECT_EQ(blue->capRects().size(), 2u);
        EXPECT_EQ(blue->capRects()[0].size(), QSizeF(20, 20));
        // With the first cap 20 wide from x 0, a left edge of 23 leaves a gap of 3 between caps.
        EXPECT_EQ(blue->capRects()[1].left(), 23);
        img = grabView(host2.get(), std::string("keycap-blue-") + suffix(a));
        EXPECT_TRUE(colorNear(img, 10, 20, over(theme(ThemeColor::blue, a), 0.9, theme(ThemeColor::win, a)), 12));
    }
    // A row without labels asks for no space at all, not even the height of a cap.
    EXPECT_EQ(KeycapRow({}, KeycapTint::green, KeycapSize::small).sizeHint(), QSize(0, 0));
}

// Three images of one row of buttons are compared: at rest, with the secondary button pressed, and
// with the primary one hovered. State carries over from one image to the next, so the order of the
// steps matters.
TEST(ThemeButtonTest, FillsByKindStateAndEnabled) {
    for (Appearance a : {Appearance::light, Appearance::dark}) {
        AppearanceScope scope(a);
        auto* row = new QWidget;
        auto* layout = new QHBoxLayout(row);
        auto* primary = new ThemeButton("Save", ButtonKind::primary);
        auto* disabled = new ThemeButton("Save", ButtonKind::primary);
        disabled->setEnabled(false);
        auto* secondary = new ThemeButton("Cancel", ButtonKind::secondary);
        auto* destructive = new ThemeButton("Remove", ButtonKind::destructive);
        // The layout makes each button a child of `row`, which sits under the host, so deleting
        // the host frees them all.
        for (auto* b : {primary, disabled, secondary, destructive}) layout->addWidget(b);
        std::unique_ptr<QWidget> host(backdrop(a, row));
        const QColor bg = theme(ThemeColor::win, a);
        QImage img = grabView(host.get(), std::string("buttons-") + suffix(a));
        // Samples 4 pixels in from the left edge at half height, to hit the fill and not the
        // title; the point is mapped because the image covers the whole host.
        const auto at = [&](QWidget* b) { return b->mapTo(host.get(), QPoint(4, b->height() / 2)); };
        EXPECT_TRUE(colorNear(img, at(primary).x(), at(primary).y(), theme(ThemeColor::green, a)));
        EXPECT_TRUE(colorNear(img, at(disabled).x(), at(disabled).y(), over(theme(ThemeColor::green, a), 0.45, bg)));
        EXPECT_TRUE(colorNear(img, at(secondary).x(), at(secondary).y(), theme(ThemeColor::chrome, a)));

        // Hovered and pressed secondary: the panel fill under black at 0.16.
        enter(secondary, {5, 5});
        // Sets the pressed look without emitting `pressed` or `clicked`. It is not undone, so the
        // secondary button is still down in the next image, where only the primary one is sampled.
        secondary->setDown(true);
        img = grabView(host.get(), std::string("buttons-pressed-") + suffix(a));
        EXPECT_TRUE(colorNear(img, at(secondary).x(), at(secondary).y(), over(QColor(0, 0, 0), 0.16, theme(ThemeColor::panel, a))));
        enter(primary, {5, 5});
        img = grabView(host.get(), std::string("buttons-hover-") + suffix(a));
        // White at 0.16 lightens the fill: a channel of 100 becomes about 125, since 100 + 0.16 ×
        // 155 = 124.8.
        EXPECT_TRUE(colorNear(img, at(primary).x(), at(primary).y(), over(QColor(255, 255, 255), 0.16, theme(ThemeColor::green, a))));
    }
}

// Covers the three kinds in one column, with an empty detail, a given one and none passed.
TEST(StatusLineTest, KindColourAndDetailLine) {
    for (Appearance a : {Appearance::light, Appearance::dark}) {
        AppearanceScope scope(a);
        auto* col = new QWidget;
        // The fixed width is what forces the long error text to wrap; without it the column could
        // simply grow.
        col->setFixedWidth(320);
        auto* layout = new QVBoxLayout(col);
        auto* warn = new StatusLine(StatusLine::Kind::warn, "Quillbay could not find app.quillbay.web.mail.", std::string());
        auto* ok = new StatusLine(StatusLine::Kind::ok, "Saved.", std::string("Written to ~/.config/quillbay/config.toml"));
        auto* err = new StatusLine(StatusLine::Kind::err, "A long error text that has to wrap inside the line instead of widening it at all.");
        for (auto* s : {warn, ok, err}) layout->addWidget(s);
        std::unique_ptr<QWidget> host(backdrop(a, col));
        EXPECT_TRUE(warn->detailLabel()->isHidden());
        EXPECT_FALSE(ok->detailLabel()->isHidden());
        // Plain text keeps markup in a message literal; a QLabel left on its default would guess
        // the format from the content.
        EXPECT_EQ(warn->textLabel()->textFormat(), Qt::PlainText);
        QImage img = grabView(host.get(), std::string("status-lines-") + suffix(a));
        EXPECT_LE(err->width(), 320);
        const QPoint dot = warn->mapTo(host.get(), QPoint(14, 18));
        EXPECT_TRUE(colorNear(img, dot.x(), dot.y(), theme(ThemeColor::warn, a), 10));
        // Taken 5 pixels in from the right edge, away from the start of the text, so that the
        // tinted background is what gets compared.
        const QPoint fill = ok->mapTo(host.get(), QPoint(ok->width() - 5, ok->height() / 2));
        EXPECT_TRUE(colorNear(img, fill.x(), fill.y(), over(theme(ThemeColor::green, a), 0.1, theme(ThemeColor::win, a))));
    }
}

// The glyphs are grabbed directly, without a backdrop, so every sample point is in the glyph's own
// coordinates.
TEST(GlyphTest, TileAndLayoutGlyphsPaintTheirTables) {
    for (Appearance a : {Appearance::light, Appearance::dark}) {
        AppearanceScope scope(a);
        TileGlyph fill(TileSlot::fill);
        QImage img = grabView(&fill, std::string("glyph-fill-") + suffix(a));
        EXPECT_TRUE(colorNear(img, 14, 9, theme(ThemeColor::green, a)));
        // A second point near the left edge shows that the fill slot colours the side as well as
        // the middle.
        EXPECT_TRUE(colorNear(img, 3, 9, theme(ThemeColor::green, a)));
        TileGlyph corner(TileSlot::bottomRight);
        img = grabView(&corner, std::string("glyph-bottomright-") + suffix(a));
        EXPECT_TRUE(colorNear(img, 21, 13, theme(ThemeColor::green, a)));
        // The upper left keeps the base colour, so the slot's green is confined to its own part of
        // the glyph.
        EXPECT_TRUE(colorNear(img, 7, 5, theme(ThemeColor::bg2, a)));

        LayoutGlyph four(4, ThemeColor::violet);
        img = grabView(&four, std::string("glyph-layout4-") + suffix(a));
        EXPECT_TRUE(colorNear(img, 9, 10, theme(ThemeColor::violet, a)));
        EXPECT_TRUE(colorNear(img, 24, 5, over(theme(ThemeColor::violet, a), 0.55, theme(ThemeColor::bg2, a))));
        // The counts 0, 6 and 99 must all give the same picture: solid violet at the top and
        // violet at 0.55 below it.
        for (int n : {0, 6, 99}) {
            LayoutGlyph rows(n, ThemeColor::violet);
            img = grabView(&rows, "glyph-rows");
            EXPECT_TRUE(colorNear(img, 15, 3, theme(ThemeColor::violet, a))) << n;
            EXPECT_TRUE(colorNear(img, 15, 10, over(theme(ThemeColor::violet, a), 0.55, theme(ThemeColor::bg2, a)))) << n;
        }
    }
}

// One row holds the coloured logo, the monochrome one and the badge; the template mark is checked
// once after the loop, as it takes a colour and not an appearance.
TEST(LogoTest, LogoMonochromeAndBadge) {
    for (Appearance a : {Appearance::light, Appearance::dark}) {
        AppearanceScope scope(a);
        auto* row = new QWidget;
        auto* layout = new QHBoxLayout(row);
        auto* logo = new LogoView(30, false);
        auto* mono = new LogoView(30, true);
        auto* badge = new LogoBadge(64);
        layout->addWidget(logo);
        layout->addWidget(mono);
        layout->addWidget(badge);
        std::unique_ptr<QWidget> host(backdrop(a, row));
        QImage img = grabView(host.get(), std::string("logo-views-") + suffix(a));
        const auto px = [&](QWidget* w, int x, int y) { return w->mapTo(host.get(), QPoint(x, y)); };
        QPoint p = px(logo, 6, 15);
        EXPECT_TRUE(colorNear(img, p.x(), p.y(), theme(ThemeColor::green, a)));
        p = px(logo, 23, 6);
        EXPECT_TRUE(colorNear(img, p.x(), p.y(), theme(ThemeColor::blue, a)));
        p = px(logo, 23, 24);
        EXPECT_TRUE(colorNear(img, p.x(), p.y(), theme(ThemeColor::violet, a)));
        // The same point that is blue in the coloured logo must be the foreground colour here.
        p = px(mono, 23, 6);
        EXPECT_TRUE(colorNear(img, p.x(), p.y(), theme(ThemeColor::fg, a)));
        // 32 is the centre of the 64 pixel badge; going back 17 and in by 4 gives x 19.
        p = px(badge, 32 - 17 + 4, 32);  // inside the logo's column
        EXPECT_TRUE(colorNear(img, p.x(), p.y(), theme(ThemeColor::green, a)));
    }
    // Only opacity is checked below: the shapes are fully opaque and the space between them fully
    // transparent.
    const QImage mark = templateMark(Qt::black);
    EXPECT_EQ(mark.size(), QSize(18, 18));
    EXPECT_EQ(mark.pixelColor(4, 9).alpha(), 255);   // the column
    EXPECT_EQ(mark.pixelColor(9, 9).alpha(), 0);     // the gap
    EXPECT_EQ(mark.pixelColor(14, 4).alpha(), 255);  // upper square
}

}  // namespace
}  // namespace qb::ui
