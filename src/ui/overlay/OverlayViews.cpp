/*
 * Paints the views of the overlay: the arrange-layer panel with its key groups, a one-line notice,
 * the agent toast and the ring. The panel and the toasts read a shared OverlayModel in refresh(),
 * which their constructors run once and which must run again after a change; it compares with what
 * is shown before touching widgets. The ring is told its state through setters instead and caches
 * the region it derives from it. Each view reports its outline through shape(), so a corner radius
 * must stay the same there and in the painting. Colours looked up here come from the dark theme.
 */
#include "ui/overlay/OverlayViews.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

#include "core/look/ThemeGeometry.h"
#include "engine/TileOverlay.h"
#include "ui/chrome/ChromeLook.h"
#include "ui/theme/Keycaps.h"
#include "ui/theme/StruckChord.h"
#include "ui/theme/ThemeWidgets.h"

namespace qb::ui {
namespace {

using look::ThemeColor;

constexpr double captionPx = 12, caption2Px = 11, bodyPx = 13;

// Without a parent the label gets its owner when it is added to a layout that sits on a widget.
QLabel* text(const QString& s, QFont font, QColor colour, QWidget* parent = nullptr, bool wrap = false) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(s);
    label->setFont(font);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, colour);
    label->setPalette(pal);
    label->setWordWrap(wrap);
    return label;
}

// One line of plain text, cut with an ellipsis at whatever width the layout gives it.
class ElidedLabel : public QLabel {
public:
    using QLabel::QLabel;
    // A minimum width of 0 lets a layout squeeze the label below the length of its text; with
    // QLabel's own minimum, a long text would widen the view instead of being cut.
    QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setPen(palette().color(QPalette::WindowText));
        p.setFont(font());
        // The cut is made here at paint time, so text() keeps the whole string. The refresh()
        // methods compare against that, and the agent toast's accessible name is made from it.
        p.drawText(rect(), static_cast<int>(alignment() | Qt::TextSingleLine), fontMetrics().elidedText(text(), Qt::ElideRight, width()));
    }
};

QLabel* elided(QFont font, QColor colour, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter) {
    auto* label = new ElidedLabel;
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, colour);
    label->setPalette(pal);
    label->setAlignment(align);
    // Fixed vertically: the label keeps its one line of height when there is room to spare.
    label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    return label;
}

// Asks for the dark appearance by name instead of passing a widget, so the overlay looks the same
// whatever theme the desktop uses.
QColor dark(ThemeColor c, double alpha = 1.0) { return themeColor(c, look::Appearance::dark, alpha); }

QHBoxLayout* hbox(int spacing, Qt::Alignment align = Qt::AlignVCenter) {
    auto* l = new QHBoxLayout;
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(spacing);
    l->setAlignment(align);
    return l;
}

// Installs the layout on the widget, unlike hbox(), whose result still has to be added to a layout
// or set on a widget.
QVBoxLayout* vbox(QWidget* on, int spacing) {
    auto* l = new QVBoxLayout(on);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(spacing);
    return l;
}

QRegion roundedRegion(const QRectF& rect, double r) {
    QPainterPath path;
    // The region is made from a polygon with whole-number corners, so the curve is flattened and
    // its edge follows whole pixels, without the soft edge the painter gives.
    path.addRoundedRect(rect, r, r);
    return QRegion(path.toFillPolygon().toPolygon());
}

// The 3-pixel bar across the top, green through blue to violet, clipped to the rounded corners.
void paintTopBar(QPainter& p, const QRectF& card, double radius) {
    QPainterPath clip;
    clip.addRoundedRect(card, radius, radius);
    // Running from the top left to the top right corner, the colours spread over the card's whole
    // width, however wide it is.
    QLinearGradient g(card.topLeft(), card.topRight());
    g.setColorAt(0, dark(ThemeColor::green));
    g.setColorAt(0.5, dark(ThemeColor::blue));
    g.setColorAt(1, dark(ThemeColor::violet));
    p.save();
    // Without the clip the square ends of the bar would stick out past the rounded corners. The
    // restore takes the clip off again, so that a border drawn afterwards is not cut.
    p.setClipPath(clip);
    p.fillRect(QRectF(card.left(), card.top(), card.width(), 3), g);
    p.restore();
}

// The "on" pill of the header.
class Pill : public QWidget {
public:
    explicit Pill(QWidget* parent = nullptr) : QWidget(parent) {
        // The font comes first, because the size below is measured with it: the word plus 8 pixels
        // at each side and 2 above and below.
        setFont(monoFont(11, QFont::DemiBold));
        const QFontMetrics fm(font());
        setFixedSize(fm.horizontalAdvance(QStringLiteral("on")) + 16, fm.height() + 4);
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(QPen(dark(ThemeColor::green), 1));
        // A radius of half the height makes the ends full half circles: 17 high gives 8.5.
        p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
        p.drawText(rect(), Qt::AlignCenter, QStringLiteral("on"));
    }
};

// The warning box shown while the keyboard tap does not run.
class WarnBox : public QWidget {
public:
    using QWidget::QWidget;
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
        // A faint fill under a stronger border of the same warning colour; over() changes its own
        // copy of the colour.
        p.fillPath(shape, over(dark(ThemeColor::warn), 0.12));
        p.setPen(QPen(over(dark(ThemeColor::warn), 0.45), 1));
        p.drawPath(shape);
    }
    static QColor over(QColor c, double alpha) {
        c.setAlphaF(static_cast<float>(alpha));
        return c;
    }
};

class Dot : public QWidget {
public:
    Dot(QColor colour, QWidget* parent = nullptr) : QWidget(parent), colour_(colour) { setFixedSize(8, 8); }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(colour_);
        p.drawEllipse(QRectF(rect()));
    }

private:
    QColor colour_;
};

struct GroupStyle {
    TileKeyGroup group;
    const char* heading;
    ThemeColor colour;
    KeycapTint tint;
};
// The order here is the order of the columns, and the index is shared by group(), fillAlways() and
// always_. The loops in the constructor and in refresh() run to 4, so a further group needs those
// changed too, as well as a case in group().
constexpr std::array<GroupStyle, 4> groups = {{
    {TileKeyGroup::focus, "FOCUS", ThemeColor::green, KeycapTint::green},
    {TileKeyGroup::move, "MOVE WINDOW", ThemeColor::blue, KeycapTint::blue},
    {TileKeyGroup::layout, "LAYOUTS", ThemeColor::violet, KeycapTint::violet},
    {TileKeyGroup::more, "MORE", ThemeColor::mute, KeycapTint::neutral},
}};

}  // namespace

QColor overlayFill(double alpha) {
    // The material under the black: chosen so that black at 0.72 over it is the dark page colour.
    const QColor material(40, 46, 57);
    // Mixes black over the material into one opaque colour; adding 0.5 rounds to the nearest
    // value. At 0.72 the material keeps 0.28 of itself: 40, 46, 57 become 11, 13, 16. At 0.78 they
    // become 9, 10, 13.
    const auto mix = [alpha](int v) { return static_cast<int>(v * (1 - alpha) + 0.5); };
    return QColor(mix(material.red()), mix(material.green()), mix(material.blue()));
}

TileHud::TileHud(const OverlayModel& model, QWidget* parent) : OverlayView(parent), model_(model) {
    setAccessibleName(QStringLiteral("Arrange layer"));
    auto* root = vbox(this, 14);
    root->setContentsMargins(16, 16, 16, 16);
    // The panel takes its size from its content, so it follows when chords are added or the
    // warning box appears.
    root->setSizeConstraint(QLayout::SetFixedSize);

    auto* header = hbox(8);
    header->addWidget(new LogoView(18, false));
    header->addWidget(text(QStringLiteral("Arrange layer"), uiFont(18, QFont::Bold), dark(ThemeColor::fg)));
    header->addWidget(new Pill);
    header->addStretch(1);
    subtitle_ = elided(uiFont(captionPx), dark(ThemeColor::mute), Qt::AlignRight | Qt::AlignVCenter);
    // A longer subtitle is cut with an ellipsis at this width and does not push the panel wider.
    subtitle_->setMaximumWidth(420);
    header->addWidget(subtitle_);
    root->addLayout(header);

    auto* row = hbox(22, Qt::AlignTop | Qt::AlignLeft);
    // Must run in order from 0: each call appends its block to always_, and fillAlways(i) relies
    // on finding the block of group i at place i.
    for (int i = 0; i < 4; ++i) row->addWidget(group(i), 0, Qt::AlignTop);
    root->addLayout(row);

    auto* foot = text(QStringLiteral("These chords work any time. While this panel is open, the bare keys work too."),
                      uiFont(captionPx), dark(ThemeColor::mute), nullptr, true);
    root->addWidget(foot);

    fallbackBox_ = new WarnBox;
    auto* box = hbox(8);
    box->setContentsMargins(10, 10, 10, 10);
    fallbackBox_->setLayout(box);
    box->addWidget(new Dot(dark(ThemeColor::warn)));
    // No settings pane can grant key events on X11, so the box only says what holds.
    auto* warnText = text(QStringLiteral("Quillbay cannot read key events in this session, so the bare keys wait. "
                                         "The chords above still work."),
                          uiFont(captionPx), dark(ThemeColor::fg), nullptr, true);
    box->addWidget(warnText, 1);
    root->addWidget(fallbackBox_);
    // Hidden explicitly, so that showing the panel does not bring the box up with the other
    // children. refresh() turns it on while the overlay reports fallback().
    fallbackBox_->hide();
    // Comes last, because it writes to the subtitle, the warning box and the blocks in always_,
    // which must all exist by then.
    refresh();
}

QWidget* TileHud::group(int index) {
    const auto& style = groups[static_cast<std::size_t>(index)];
    const QColor tint = dark(look::keycapTintColor(style.tint));
    auto* g = new QWidget;
    auto* col = vbox(g, 8);
    auto* heading = text(QString::fromLatin1(style.heading), monoFont(11, QFont::DemiBold), dark(style.colour));
    // font() returns a copy, so the changed spacing has to be set back on the label.
    QFont hf = heading->font();
    hf.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
    heading->setFont(hf);
    col->addWidget(heading);
    const auto large = KeycapSize::large;
    const auto caption = [](const char* s) { return text(QString::fromUtf8(s), uiFont(captionPx), dark(ThemeColor::mute)); };
    switch (style.group) {
        case TileKeyGroup::focus: {
            col->addWidget(new KeycapRow({"←", "↓", "↑", "→"}, style.tint, large));
            auto* r = hbox(6);
            r->addWidget(caption("or"));
            r->addWidget(new KeycapRow({"H", "J", "K", "L"}, style.tint, large));
            r->addStretch(1);
            col->addLayout(r);
            break;
        }
        case TileKeyGroup::move: {
            auto* r = hbox(4);
            r->addWidget(makeKeycap("Shift", style.tint, large));
            r->addWidget(text(QStringLiteral("+"), uiFont(bodyPx), dark(ThemeColor::mute)));
            r->addWidget(new KeycapRow({"←", "→"}, style.tint, large));
            r->addStretch(1);
            col->addLayout(r);
            col->addWidget(caption("Shift + arrows or HJKL"));
            break;
        }
        case TileKeyGroup::layout: {
            auto* grid = new QGridLayout;
            grid->setContentsMargins(0, 0, 0, 0);
            grid->setHorizontalSpacing(8);
            grid->setVerticalSpacing(8);
            for (int n = 1; n <= 6; ++n) {
                auto* cell = hbox(4);
                cell->addWidget(makeKeycap(std::to_string(n), style.tint, large));
                cell->addWidget(new LayoutGlyph(n, ThemeColor::violet));
                cell->addStretch(1);
                // Two cells to a row, filled from left to right: n = 4 lands in row 1, column 1,
                // and n = 5 in row 2, column 0.
                grid->addLayout(cell, (n - 1) / 2, (n - 1) % 2, Qt::AlignLeft);
            }
            col->addLayout(grid);
            break;
        }
        case TileKeyGroup::more: {
            const auto labeled = [&](std::vector<std::string> caps, const char* s) {
                auto* r = hbox(6);
                r->addWidget(new KeycapRow(std::move(caps), KeycapTint::neutral, large));
                auto* l = caption(s);
                // The caption wraps within the width left beside the keycaps, so a long one makes
                // the row taller.
                l->setWordWrap(true);
                r->addWidget(l, 1);
                col->addLayout(r);
            };
            labeled({"F"}, "Fill the screen");
            labeled({"[", "]"}, "Previous / next display");
            labeled({"Return", "Esc"}, "Return or Esc leaves");
            break;
        }
    }
    auto* always = new QWidget;
    auto* alwaysCol = vbox(always, 4);
    alwaysCol->addWidget(text(QStringLiteral("Always"), monoFont(10, QFont::DemiBold), tint));
    // Just the heading goes in now. The chords come from the model and are filled in by
    // fillAlways(), which keeps this first item.
    always_.push_back(always);
    col->addWidget(always);
    col->addStretch(1);
    return g;
}

bool TileHud::held(const std::string& chord) const {
    // The chords are compared as plain strings, so both lists must spell a chord the same way.
    // Reads shownHeld_, the list refresh() stored last.
    return std::find(shownHeld_.begin(), shownHeld_.end(), chord) != shownHeld_.end();
}

void TileHud::fillAlways(int index) {
    const auto& style = groups[static_cast<std::size_t>(index)];
    QWidget* block = always_[static_cast<std::size_t>(index)];
    // The cast holds because group() gave every block a layout made by vbox().
    auto* col = static_cast<QVBoxLayout*>(block->layout());
    // Everything below the "Always" heading is rebuilt.
    while (col->count() > 1) {
        // Taking an item moves the later ones up, so place 1 is the next one each time. takeAt
        // hands over the item but not its widget, so both are deleted; deleting a row's widget
        // takes its keycaps with it.
        QLayoutItem* item = col->takeAt(1);
        if (QWidget* w = item->widget()) delete w;
        delete item;
    }
    // The two lists run in parallel: labels[i] belongs to chords[i]. The pointers lead into
    // shownKeys_, which must not change while this runs.
    std::vector<const ResolvedTileChord*> chords;
    std::vector<std::vector<std::string>> labels;
    for (const auto& c : shownKeys_) {
        if (c.group != style.group) continue;
        chords.push_back(&c);
        labels.push_back(look::keycapLabels(c.chord));
    }
    // Chords that hold the same modifiers show them once, then their keys: four or five
    // keycaps to a chord would make four groups side by side wider than a screen.
    const auto modifiersOf = [](const std::vector<std::string>& caps) {
        // The last label counts as the key and those before it as modifiers: Ctrl, Alt, H gives
        // Ctrl, Alt. A chord of one key has none.
        return caps.empty() ? caps : std::vector<std::string>(caps.begin(), caps.end() - 1);
    };
    // The size test comes first, as front() needs a non-empty list. Ctrl, Alt, H and Ctrl, Alt, L
    // share their modifiers; Ctrl, Alt, H and Ctrl, Shift, L do not, and each is then shown in
    // full. A single chord is also shown in full.
    const bool shared = chords.size() > 1 && !modifiersOf(labels.front()).empty() &&
                        std::all_of(labels.begin(), labels.end(), [&](const std::vector<std::string>& caps) {
                            return !caps.empty() && modifiersOf(caps) == modifiersOf(labels.front());
                        });
    // Single keys are narrow enough for four to a row, full chords for two: six chords take two
    // rows when shared (4 and 2) and three rows when not.
    const std::size_t perRow = shared ? 4 : 2;
    if (shared) {
        // Rows are widgets and not bare layouts, because the clearing loop above deletes widgets;
        // keycaps in a nested layout would be left behind.
        auto* row = new QWidget;
        auto* r = hbox(6);
        row->setLayout(r);
        r->addWidget(new KeycapRow(modifiersOf(labels.front()), style.tint, KeycapSize::small));
        r->addWidget(text(QStringLiteral("+"), uiFont(caption2Px), dark(ThemeColor::mute)));
        r->addStretch(1);
        col->addWidget(row);
    }
    for (std::size_t i = 0; i < chords.size(); i += perRow) {
        auto* row = new QWidget;
        auto* r = hbox(6);
        row->setLayout(r);
        // The last row may be short, so the end is cut to the number of chords.
        for (std::size_t j = i; j < std::min(i + perRow, chords.size()); ++j) {
            // When the modifiers are shared just the key is shown, so a held chord has its key
            // struck and the common modifiers stay as they are.
            std::vector<std::string> shown = shared ? std::vector<std::string>{labels[j].back()} : labels[j];
            auto* caps = new KeycapRow(std::move(shown), style.tint, KeycapSize::small);
            // The cast gives both branches one type, since StruckChord and KeycapRow pointers do
            // not convert to each other.
            r->addWidget(held(chords[j]->chord) ? new StruckChord(caps, true)
                                                : static_cast<QWidget*>(caps));
        }
        r->addStretch(1);
        col->addWidget(row);
    }
    // One note for the group, however many of its chords are struck.
    if (std::any_of(chords.begin(), chords.end(), [this](const ResolvedTileChord* c) { return held(c->chord); })) {
        auto* note = text(QStringLiteral("Your desktop uses the struck chords, so they do nothing here."),
                          uiFont(caption2Px), dark(ThemeColor::warn), nullptr, true);
        note->setObjectName(QStringLiteral("heldNote"));
        // Together with the word wrap, this limit makes the note grow downwards and not widen the
        // column.
        note->setMaximumWidth(250);
        col->addWidget(note);
    }
    for (const auto* c : chords) {
        if (!c->note) continue;
        auto* note = text(QString::fromStdString(*c->note), uiFont(caption2Px), dark(ThemeColor::mute), nullptr, true);
        note->setMaximumWidth(250);
        col->addWidget(note);
    }
}

void TileHud::refresh() {
    const TileOverlay* o = model_.overlay;
    // Without an overlay the panel shows an empty subtitle, no warning and no chords.
    const QString subtitle = o ? oneLine(o->subtitle()) : QString();
    if (subtitle_->text() != subtitle) subtitle_->setText(subtitle);
    const bool fallback = o && o->fallback();
    // Equal values mean the box is in the wrong state: hidden while fallback is true, or showing
    // while it is false. setVisible runs just then.
    if (fallbackBox_->isHidden() == fallback) fallbackBox_->setVisible(fallback);
    // Empty lists with static lifetime, for the references below to fall back on when there is no
    // overlay.
    static const std::vector<ResolvedTileChord> none;
    static const std::vector<std::string> noChords;
    const auto& keys = o ? o->tileKeys() : none;
    const auto& held = o ? o->heldChords() : noChords;
    // Filling deletes and recreates the widgets of all four blocks, so it is skipped while both
    // lists match those shown. keysShown_ makes the first call fill them in any case.
    if (!keysShown_ || keys != shownKeys_ || held != shownHeld_) {
        // Stored before the loop, because fillAlways() reads shownKeys_ and, through held(),
        // shownHeld_. Filling first would show the previous chords.
        shownKeys_ = keys;
        shownHeld_ = held;
        keysShown_ = true;
        for (int i = 0; i < 4; ++i) fillAlways(i);
    }
}

QRegion TileHud::shape() const { return roundedRegion(QRectF(rect()), radius); }

void TileHud::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(card, radius, radius);
    p.fillPath(shape, overlayFill(0.72));
    paintTopBar(p, card, radius);
    p.setPen(QPen(QColor(255, 255, 255, 20), 1));
    // Drawn last, so that the faint white border runs over the fill and the top bar alike. No
    // brush is set, so the path is just outlined.
    p.drawPath(shape);
}

NoticeToast::NoticeToast(const OverlayModel& model, QWidget* parent) : OverlayView(parent), model_(model) {
    // Clicks go through to whatever lies below the notice.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    refresh();
}

void NoticeToast::refresh() {
    const QString t = model_.overlay ? oneLine(model_.overlay->notice()) : QString();
    // Unchanged text returns early, which spares a repaint and keeps the accessible name from
    // being set again.
    if (t == text_) return;
    text_ = t;
    setAccessibleName(text_);
    update();
}

QRegion NoticeToast::shape() const { return roundedRegion(QRectF(rect()), 10); }

void NoticeToast::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(r, 10, 10);
    p.fillPath(shape, overlayFill(0.78));
    // The bar runs the full width without a clip, unlike paintTopBar; its square corners lie
    // outside the region shape() reports.
    p.fillRect(QRectF(0, 0, width(), 2), dark(ThemeColor::green));
    p.setPen(QPen(dark(ThemeColor::green, 0.45), 1));
    p.drawPath(shape);
    p.setPen(dark(ThemeColor::fg));
    p.setFont(uiFont(13, QFont::Medium));
    // 14 pixels stay free at each side, and the text is cut at the same width: a notice 300 wide
    // leaves 272 for it.
    const QRectF textRect = QRectF(rect()).adjusted(14, 0, -14, 0);
    p.drawText(textRect, Qt::AlignCenter | Qt::TextSingleLine,
               p.fontMetrics().elidedText(text_, Qt::ElideRight, static_cast<int>(textRect.width())));
}

AgentToast::AgentToast(const OverlayModel& model, QWidget* parent) : OverlayView(parent), model_(model) {
    row_ = new QHBoxLayout(this);
    row_->setContentsMargins(16, 12, 16, 12);
    row_->setSpacing(10);
    caps_ = new KeycapRow({}, KeycapTint::violet, KeycapSize::large);
    arrow_ = text(QStringLiteral("→"), monoFont(16, QFont::DemiBold), dark(ThemeColor::mute));
    auto* col = new QVBoxLayout;
    col->setSpacing(2);
    title_ = elided(uiFont(bodyPx, QFont::DemiBold), dark(ThemeColor::fg));
    detail_ = elided(monoFont(11), dark(ThemeColor::mute));
    // The toast grows for the terminal's name, not for a long command: that line is cut.
    detail_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    col->addWidget(title_);
    col->addWidget(detail_);
    row_->addWidget(caps_);
    row_->addWidget(arrow_);
    row_->addLayout(col, 1);
    refresh();
}

void AgentToast::refresh() {
    // The function itself may be unset, which counts as having no chord.
    const std::string chord = model_.agentChord ? model_.agentChord() : std::string();
    // The second test matters on the first call: chord_ and the new chord can both be empty while
    // the keycaps are not hidden yet.
    if (chord != chord_ || caps_->isHidden() != chord.empty()) {
        chord_ = chord;
        static_cast<KeycapRow*>(caps_)->setLabels(look::keycapLabels(chord));
        caps_->setVisible(!chord.empty());
        // The arrow leads from the keycaps to the title, so it comes and goes with them.
        arrow_->setVisible(!chord.empty());
    }
    const auto fit = [](QLabel* l, const QString& s) {
        // The label is set just when the text differs, so a refresh without news causes no new
        // layout or repaint.
        if (l->text() != s) l->setText(s);
    };
    fit(title_, model_.overlay ? oneLine(model_.overlay->agentToast()) : QString());
    fit(detail_, model_.overlay ? oneLine(model_.overlay->agentDetail()) : QString());
    setAccessibleName(title_->text() + QStringLiteral(", ") + detail_->text());
}

QRegion AgentToast::shape() const { return roundedRegion(QRectF(rect()), 14); }

void AgentToast::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // No half pixel inset as in the other cards: nothing is stroked along this edge, so the fill
    // may reach the bounds.
    const QRectF r(rect());
    QPainterPath shape;
    shape.addRoundedRect(r, 14, 14);
    p.fillPath(shape, overlayFill(0.72));
    paintTopBar(p, r, 14);
}

RingView::RingView(QWidget* parent) : OverlayView(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

void RingView::setFocused(bool focused) {
    if (focused_ == focused) return;
    focused_ = focused;
    // The focus changes both the thickness and the dashes, so the cached region no longer fits.
    shapeValid_ = false;
    update();
}

void RingView::setCovered(const QRegion& covered) {
    if (covered_ == covered) return;
    // Taken in the view's own coordinates, since shape() subtracts it straight from the band.
    covered_ = covered;
    shapeValid_ = false;
    update();
}

void RingView::resizeEvent(QResizeEvent*) { shapeValid_ = false; }

// The ring is exactly its shape: a band 1 pixel wide (2 focused) lying 3 inside the bounds with
// corners of radius 10, cut into dashes of 5 on and 4 off unless focused, less what is covered.
// Painting fills the shape, so what is drawn and what the window keeps are the same pixels.
void RingView::paintRing(QPainter& p) const {
    // The clip does the drawing: the fill covers the whole view, and just the pixels of the ring
    // let it through.
    p.setClipRegion(shape());
    p.fillRect(rect(), focused_ ? dark(ThemeColor::green) : dark(ThemeColor::line));
}

QRegion RingView::shape() const {
    // The size is compared as well as the flag, because Qt holds back the resize event of a hidden
    // widget, and shape() may be asked before it arrives.
    if (shapeValid_ && shapeSize_ == size()) return shape_;
    const int w = width(), h = height();
    const int lw = focused_ ? 2 : 1;
    const auto rounded = [](QRect r, double radius) {
        QPainterPath path;
        path.addRoundedRect(QRectF(r), radius, radius);
        return QRegion(path.toFillPolygon().toPolygon());
    };
    // The line is centred on the path 3 inside the bounds.
    const int outer = 3 - lw / 2;
    // For a view of 100 by 80, focused: outer is 2, so out is 96 by 76 at 2,2 and in is 92 by 72
    // at 4,4. Unfocused, lw / 2 is 0 in whole numbers and outer is 3: out is 94 by 74 at 3,3, with
    // the same inner rectangle.
    const QRect out(outer, outer, w - 2 * outer, h - 2 * outer);
    const QRect in = out.adjusted(lw, lw, -lw, -lw);
    // The outer radius is half a line larger and the inner one half a line smaller, so the band
    // keeps its thickness around the corners.
    QRegion band = rounded(out, look::ringRadius + lw / 2.0).subtracted(rounded(in, look::ringRadius - lw / 2.0));
    if (!focused_) {
        // Reaches 4 pixels past the curve, so that the corners are cut by the upright strips of
        // the top and bottom edges and the side dashes begin on a straight stretch.
        const int corner = static_cast<int>(look::ringRadius) + 4;
        QRegion across, down;
        // Upright strips 5 wide every 9 pixels, starting at x = 3, 12, 21. The + 1 is there
        // because QRect::right() is the last pixel inside, not the edge after it.
        for (int x = out.left(); x < out.right() + 1; x += 9) across += QRect(x, 0, 5, h);
        // The same rhythm down the sides, between the corners. With a radius of 10 and a height of
        // 80 it runs from 17 to 63: the last strip starts at 62 and is cut to 1 pixel so that it
        // stays out of the lower corner.
        for (int y = out.top() + corner; y < out.bottom() + 1 - corner; y += 9) down += QRect(0, y, w, std::min(5, out.bottom() + 1 - corner - y));
        const QRegion ends = QRegion(0, 0, w, corner + outer) + QRegion(0, h - corner - outer, w, corner + outer);
        // The max keeps the height from going negative in a view too low to have any side between
        // its two ends.
        const QRegion sides = QRegion(0, corner + outer, w, std::max(0, h - 2 * (corner + outer)));
        // The ends take the upright strips and the sides the level ones. Using both everywhere
        // would fill in the gaps, since a level strip spans the full width.
        band = (band & ends & across) + (band & sides & down);
    }
    // Taken away after the dashes are cut, so they keep their places when the covered area
    // changes.
    shape_ = band.subtracted(covered_);
    shapeValid_ = true;
    shapeSize_ = size();
    return shape_;
}

void RingView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Source mode replaces pixels, so this wipes the previous ring to transparent; painting
    // transparent in the usual mode would leave it standing.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(rect(), Qt::transparent);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    paintRing(p);
}

}  // namespace qb::ui
