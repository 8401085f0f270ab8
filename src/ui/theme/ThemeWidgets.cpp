/*
 * Draws the theme's small widgets by hand, with measurements and button states taken from the look
 * functions. Painted colours are resolved inside each paintEvent, so a repaint is enough to pick
 * up a new appearance. The labels of StatusLine differ: their colours are stored in palettes and
 * have to be pushed again by restyle. Card and its rows work together, as a row calls paintRowRule
 * from its own painting and the card repaints when its layout changes.
 */
#include "ui/theme/ThemeWidgets.h"

#include <QEnterEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionButton>
#include <QVBoxLayout>

#include <cmath>

#include "core/look/ChromeGeometry.h"
#include "ui/chrome/ChromeLook.h"
#include "ui/chrome/ChromePaint.h"

namespace qb::ui {
namespace {

using look::ThemeColor;

// Works on a copy of the label's palette, so its other colours are kept.
void setTextColor(QLabel* label, const QColor& c) {
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, c);
    label->setPalette(pal);
}

}  // namespace

QLabel* plainLabel(const std::string& text, QWidget* parent) {
    auto* label = new QLabel(parent);
    // Without this QLabel guesses the format, and text that looks like HTML would be rendered as
    // markup.
    label->setTextFormat(Qt::PlainText);
    label->setText(QString::fromStdString(text));
    return label;
}

QWidget* hairline(QWidget* parent) {
    class Rule : public QWidget {
    public:
        using QWidget::QWidget;
        void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), themeColor(ThemeColor::line, this)); }
    };
    auto* rule = new Rule(parent);
    rule->setFixedHeight(1);
    return rule;
}

ThemeButton::ThemeButton(const QString& text, ButtonKind kind, QWidget* parent) : QPushButton(text, parent), kind_(kind) {
    setAttribute(Qt::WA_Hover);
    setFont(uiFont(13, QFont::Medium));
    setCursor(Qt::PointingHandCursor);
    // Tab reaches the button, but a click does not take the focus away from where the user was
    // typing.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize ThemeButton::sizeHint() const {
    // Measured with the button's own font, the one paintEvent draws with; rounding up keeps a
    // fractional width from clipping the text.
    const QFontMetricsF fm(font());
    return {static_cast<int>(std::ceil(fm.horizontalAdvance(text()) + 2 * look::buttonPadX)),
            static_cast<int>(std::ceil(fm.height() + 2 * look::buttonPadY))};
}

void ThemeButton::enterEvent(QEnterEvent* e) {
    // The flag is kept here because paintEvent picks the look from it; update() is what makes the
    // change show.
    hovered_ = true;
    update();
    QPushButton::enterEvent(e);
}

void ThemeButton::leaveEvent(QEvent* e) {
    hovered_ = false;
    update();
    QPushButton::leaveEvent(e);
}

void ThemeButton::paintEvent(QPaintEvent*) {
    // This variable shares its name with the namespace, yet look::buttonRadius below still
    // resolves, because a name before :: is looked up without regard to variables.
    const auto look = look::buttonLook(kind_, hovered_, isDown(), isEnabled(), appearanceOf(this));
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Applies to everything painted from here on, the focus ring and the text included.
    p.setOpacity(look.opacity);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), look::buttonRadius, look::buttonRadius);
    p.fillPath(shape, qcolor(look.fill));
    if (look.shade.alpha > 0) p.fillPath(shape, qcolor(look.shade.rgb, look.shade.alpha));
    if (look.strokeWidth > 0) {
        p.setPen(QPen(qcolor(look.stroke.rgb, look.stroke.alpha), look.strokeWidth));
        p.drawPath(shape);
    }
    if (hasFocus()) {
        p.setPen(QPen(themeColor(ThemeColor::blue, this, 0.8), 2));
        // Inset by 1 so that the stroke, 2 wide, lies wholly inside the widget instead of being
        // half clipped.
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), look::buttonRadius, look::buttonRadius);
    }
    p.setPen(qcolor(look.text));
    p.setFont(font());
    p.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
}

StatusLine::StatusLine(Kind kind, const std::string& text, const std::optional<std::string>& detail, QWidget* parent)
    : QWidget(parent), kind_(kind) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10 + 8 + 8, 10, 10, 10);  // dot (8) and spacing (8) are painted
    row->setSpacing(0);
    auto* col = new QVBoxLayout;
    col->setSpacing(2);
    // Both labels start empty and are filled by set() at the end, so first display and later
    // updates take the same path.
    text_ = plainLabel("", this);
    text_->setWordWrap(true);
    text_->setFont(uiFont(13));
    detail_ = plainLabel("", this);
    detail_->setWordWrap(true);
    detail_->setFont(uiFont(11));
    // Lets the user select and copy the detail, an error message for instance.
    detail_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    col->addWidget(text_);
    col->addWidget(detail_);
    row->addLayout(col, 1);
    set(kind, text, detail);
}

look::ThemeColor StatusLine::color(Kind kind) {
    switch (kind) {
        case Kind::ok: return ThemeColor::green;
        case Kind::err: return ThemeColor::err;
        case Kind::warn: return ThemeColor::warn;
    }
    // Reached only by a value outside the enum. With no default case, the compiler can warn when a
    // new kind is left out above.
    return ThemeColor::green;
}

void StatusLine::set(Kind kind, const std::string& text, const std::optional<std::string>& detail) {
    kind_ = kind;
    // Unchanged texts are left alone, so a selection in the detail survives a refresh.
    const auto show = [](QLabel* label, const QString& shown) {
        if (label->text() != shown) label->setText(shown);
    };
    show(text_, QString::fromStdString(text));
    // A missing detail and an empty one count the same: the label is hidden and takes no room.
    const bool hasDetail = detail && !detail->empty();
    show(detail_, hasDetail ? QString::fromStdString(*detail) : QString());
    detail_->setVisible(hasDetail);
    // Text and detail are read out as one, "Saved" and "3 files" as "Saved, 3 files".
    setAccessibleName(text_->text() + (hasDetail ? QStringLiteral(", ") + detail_->text() : QString()));
    restyle();
    update();
}

void StatusLine::restyle() {
    setTextColor(text_, themeColor(ThemeColor::fg, this));
    setTextColor(detail_, themeColor(ThemeColor::mute, this));
}

void StatusLine::changeEvent(QEvent* e) {
    if (e->type() == QEvent::ParentChange || e->type() == QEvent::DynamicPropertyChange) restyle();
    QWidget::changeEvent(e);
}

void StatusLine::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // One colour at three strengths: a tenth for the fill, 0.45 for the border and full for the
    // dot.
    const auto c = color(kind_);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 9, 9);
    p.fillPath(shape, themeColor(c, this, 0.1));
    p.setPen(QPen(themeColor(c, this, 0.45), 1));
    p.drawPath(shape);
    p.setPen(Qt::NoPen);
    p.setBrush(themeColor(c, this));
    // The dot sits 4 below the top of the text column.
    p.drawEllipse(QRectF(10, 10 + 4, 8, 8));
}

Card::Card(QWidget* parent) : QFrame(parent) {
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(1, 1, 1, 1);
    column_->setSpacing(0);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
}

bool Card::event(QEvent* event) {
    // A layout request follows when rows are added, removed, shown or hidden. Repainting the card
    // repaints the rows on it, and each can then ask paintRowRule again.
    if (event->type() == QEvent::LayoutRequest) update();
    return QFrame::event(event);
}

void Card::paintRowRule(QPainter& painter, const QWidget* row) {
    // The card's direct child holding the row, and the card's last shown item.
    const QWidget* item = row;
    while (item->parentWidget() && !dynamic_cast<const Card*>(item->parentWidget())) item = item->parentWidget();
    // A row outside any card ends the climb at its top-level widget, whose parent is null; the
    // cast fails and the rule is drawn.
    if (const auto* card = dynamic_cast<const Card*>(item->parentWidget())) {
        for (int i = card->column_->count() - 1; i >= 0; --i) {
            const QWidget* last = card->column_->itemAt(i)->widget();
            // Spacers have no widget and hidden rows do not show, so neither counts as last: with
            // the third of three rows hidden, the second goes without a rule.
            if (!last || last->isHidden()) continue;
            if (last == item) return;
            break;
        }
    }
    // The painter must be in the row's own coordinates. A row 40 high gets its rule at y = 39.
    painter.fillRect(QRect(0, row->height() - 1, row->width(), 1), themeColor(ThemeColor::line, row));
}

void Card::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    p.fillPath(shape, themeColor(ThemeColor::panel, this));
    p.setPen(QPen(themeColor(ThemeColor::line, this), 1));
    p.drawPath(shape);
}

LogoView::LogoView(double size, bool monochrome, QWidget* parent) : QWidget(parent), size_(size), monochrome_(monochrome) {
    // A virtual call in a constructor runs this class's own version, which needs size_ to be set
    // already.
    setFixedSize(sizeHint());
    setAccessibleName(QStringLiteral("Quillbay"));
}

void LogoView::setMonochrome(bool monochrome) {
    monochrome_ = monochrome;
    update();
}

void LogoView::setMonoColor(QColor color) {
    monoColor_ = color;
    update();
}

QSize LogoView::sizeHint() const {
    const int s = static_cast<int>(std::ceil(size_));
    return {s, s};
}

void LogoView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The widget is rounded up to whole pixels, so the logo is centred in it: size 22.5 in a
    // widget of 23 starts at 0.25.
    const double off = (width() - size_) / 2;
    p.translate(off, (height() - size_) / 2);
    paintThemeLogoTiles(p, look::logoViewTiles(size_), size_, this, monochrome_ ? (monoColor_.isValid() ? monoColor_ : themeColor(ThemeColor::fg, this)) : QColor());
}

LogoBadge::LogoBadge(double side, QWidget* parent) : QWidget(parent), side_(side) { setFixedSize(sizeHint()); }

QSize LogoBadge::sizeHint() const {
    const int s = static_cast<int>(std::ceil(side_));
    return {s, s};
}

void LogoBadge::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const auto g = look::logoBadge(side_);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(0.5, 0.5, side_ - 1, side_ - 1), g.radius, g.radius);
    QLinearGradient fill(QPointF(0, 0), QPointF(side_, side_));
    fill.setColorAt(0, themeColor(ThemeColor::panel, this));
    fill.setColorAt(1, themeColor(ThemeColor::bg, this));
    p.fillPath(shape, fill);
    p.setPen(QPen(themeColor(ThemeColor::line, this), 1));
    p.drawPath(shape);
    // Centres the smaller logo: one of 40 in a badge of 64 would start at 12.
    const double off = (side_ - g.logoSize) / 2;
    p.translate(off, off);
    paintThemeLogoTiles(p, look::logoViewTiles(g.logoSize), g.logoSize, this);
}

QImage templateMark(const QColor& color, double scale, std::optional<QColor> rim) {
    // Rounds up so that the mark is never cut: scale 1.5 gives 27 pixels, 1.25 gives 22.5 and so
    // 23.
    const int px = static_cast<int>(std::ceil(18 * scale));
    QImage out(px, px, QImage::Format_ARGB32_Premultiplied);
    // Set before the painter opens, so all drawing below stays in units of the 18-point square
    // whatever the scale.
    out.setDevicePixelRatio(scale);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    // With a rim the tiles are laid out in a 16-point square and moved by 1, which leaves a point
    // free on each side for the stroke.
    const double inset = rim ? 1 : 0;
    const auto t = look::templateMarkTiles(18 - 2 * inset, 18 - 2 * inset);
    QPainterPath tiles;
    for (const auto& box : {t.column, t.upper, t.lower}) {
        tiles.addRoundedRect(toQRectF(look::flipped(box, 18 - 2 * inset)).translated(inset, inset), t.radius, t.radius);
    }
    // The rim is a stroke half outside the tiles: the gaps between them, two rims wide, close.
    if (rim) p.strokePath(tiles, QPen(*rim, 2 * inset, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // Filled after the stroke, so the tiles cover its inner half and keep their full size.
    p.fillPath(tiles, color);
    // Painting ends before the image is changed again and returned, so no painter is left open on
    // it.
    p.end();
    out.setText(QStringLiteral("Description"), QStringLiteral("Quillbay"));
    return out;
}

namespace {

void paintGlyphFrame(QPainter& p, const QWidget* w) {
    QPainterPath frame;
    frame.addRoundedRect(QRectF(w->rect()).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    p.fillPath(frame, themeColor(ThemeColor::bg2, w));
    p.setPen(QPen(themeColor(ThemeColor::line, w), 1));
    p.drawPath(frame);
}

}  // namespace

TileGlyph::TileGlyph(TileSlot slot, QWidget* parent) : QWidget(parent), slot_(slot) {
    setFixedSize(28, 18);
    // Sets the same slot again for the sake of the accessible name, which only setSlot derives.
    setSlot(slot);
}

void TileGlyph::setSlot(TileSlot slot) {
    slot_ = slot;
    const std::string_view name = tileSlotName(slot);
    // The length is passed along because a string_view need not end in a null character.
    setAccessibleName(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
    update();
}

void TileGlyph::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintGlyphFrame(p, this);
    QPainterPath tile;
    tile.addRoundedRect(toQRectF(look::tileGlyphRect(slot_, width(), height())), 1.5, 1.5);
    p.fillPath(tile, themeColor(ThemeColor::green, this));
}

LayoutGlyph::LayoutGlyph(int number, look::ThemeColor tint, QWidget* parent) : QWidget(parent), number_(number), tint_(tint) {
    setFixedSize(30, 20);
}

void LayoutGlyph::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintGlyphFrame(p, this);
    for (const auto& block : look::layoutBlocks(number_)) {
        QPainterPath path;
        path.addRoundedRect(toQRectF(look::layoutBlockRect(block, width(), height())), 1.5, 1.5);
        // The primary block is painted at full strength and the others at 0.55, so it stands out
        // in a single tint.
        p.fillPath(path, themeColor(tint_, this, block.primary ? 1.0 : 0.55));
    }
}

}  // namespace qb::ui
