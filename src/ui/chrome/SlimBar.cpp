/*
 * Measures the bar's texts, asks look::slimBarLayout for the boxes and paints from the answer. The
 * layout is not cached: relayout uses it to place the button widgets, and paintEvent computes it
 * again for the mark, texts and keycaps. Text setters and hover events call relayout, since the
 * boxes depend on them; a new mark or focus state only needs a repaint. Focus comes in through
 * syncFocus, which the event handlers call on activation, show and reparenting. Boxes have a
 * bottom-left origin, so relayout and paintEvent flip them for Qt.
 */
#include "ui/chrome/SlimBar.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "core/config/TitlebarDoubleClick.h"
#include "core/hotkey/HotkeyKeycaps.h"
#include "ui/chrome/ChromeLook.h"
#include "ui/chrome/ChromePaint.h"
#include "ui/chrome/WindowChromeInstaller.h"

namespace qb::ui {

SlimBar::SlimBar(QWidget* parent) : QWidget(parent) {
    // Opaque painting means Qt does not clear the background first, so paintEvent has to cover the
    // whole rect, which its first fill does.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_Hover);
    setFixedHeight(static_cast<int>(look::slimBarHeight));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    addTrafficButtons(this, close_, minimize_, zoom_);
    for (auto* b : {close_, minimize_, zoom_}) b->hide();
    syncFocus();
}

void SlimBar::setAppName(std::string name) {
    appName_ = std::move(name);
    setAccessibleName(accessibleText());
    relayout();
}

void SlimBar::setPageTitle(std::string title) {
    pageTitle_ = std::move(title);
    setAccessibleName(accessibleText());
    relayout();
}

void SlimBar::setHotkey(std::string chord) {
    hotkey_ = std::move(chord);
    relayout();
}

// The mark's content is no input to currentLayout, so its box stays where it is and a repaint is
// enough.
void SlimBar::setMark(SlimMark mark) {
    mark_ = std::move(mark);
    update();
}

void SlimBar::setControls(SlimControls controls) { controls_ = controls; }

void SlimBar::setTracksKeyWindow(bool tracks) {
    tracksKeyWindow_ = tracks;
    syncFocus();
}

void SlimBar::setFocused(bool focused) {
    if (focused_ == focused) return;
    focused_ = focused;
    update();
}

QString SlimBar::accessibleText() const {
    QString text = QString::fromStdString(appName_);
    if (!pageTitle_.empty()) text += QStringLiteral(", ") + QString::fromStdString(pageTitle_);
    return text;
}

TrafficButton* SlimBar::button(TrafficButton::Kind kind) const {
    return kind == TrafficButton::Kind::close ? close_ : kind == TrafficButton::Kind::minimize ? minimize_ : zoom_;
}

QSize SlimBar::sizeHint() const { return {200, static_cast<int>(look::slimBarHeight)}; }

std::vector<std::string> SlimBar::keycaps() const { return hotkeyKeycaps(hotkey_); }

// The fonts here must match the ones paintEvent draws with, or texts and keycap labels no longer
// fit the boxes measured for them. The texts go through oneLine in both places for the same
// reason.
look::SlimBarLayout SlimBar::currentLayout() const {
    const QFontMetricsF nameFm(uiFont(13, QFont::DemiBold));
    const QFontMetricsF titleFm(uiFont(13));
    const QFontMetricsF capFm(uiFont(10, QFont::DemiBold));
    look::SlimBarInput in;
    in.width = width();
    in.height = height();
    in.hovering = hovering_;
    in.controls = controls_;
    in.nameWidth = nameFm.horizontalAdvance(oneLine(appName_));
    in.nameHeight = nameFm.height();
    in.hasPageTitle = !pageTitle_.empty();
    in.titleWidth = titleFm.horizontalAdvance(oneLine(pageTitle_));
    in.titleHeight = titleFm.height();
    for (const auto& label : keycaps()) in.keycapLabelWidths.push_back(capFm.horizontalAdvance(QString::fromStdString(label)));
    return look::slimBarLayout(in);
}

// Boxes are matched to buttons by position, in the order close, minimize, zoom. If the layout
// gives one box, close takes box 0 and the other two, at i = 1 and 2, are hidden.
void SlimBar::relayout() {
    const auto layout = currentLayout();
    const int shown = static_cast<int>(layout.buttons.size());
    int i = 0;
    for (auto* b : {close_, minimize_, zoom_}) {
        const bool visible = i < shown;
        b->setShowsSymbol(visible);
        if (visible) b->setGeometry(toQRect(look::flipped(layout.buttons[static_cast<std::size_t>(i)], height())));
        b->setVisible(visible);
        ++i;
    }
    update();
}

void SlimBar::resizeEvent(QResizeEvent*) { relayout(); }

void SlimBar::enterEvent(QEnterEvent*) {
    hovering_ = true;
    relayout();
}

void SlimBar::leaveEvent(QEvent*) {
    hovering_ = false;
    relayout();
}

// A bar that is itself a window counts as focused without a look at its activation.
void SlimBar::syncFocus() {
    if (tracksKeyWindow_) setFocused(isWindow() ? true : window()->isActiveWindow());
    else setFocused(true);
}

// Activation reaches the widgets inside a window as WindowActivate and WindowDeactivate.
bool SlimBar::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate || event->type() == QEvent::WindowDeactivate || event->type() == QEvent::Show) syncFocus();
    return QWidget::event(event);
}

void SlimBar::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange) syncFocus();
    // After a move to another parent, window() can be a different widget, so the focus is read
    // again and the new window may lose its system title bar; concealSystemTitlebar returns at
    // once for a window not marked slim.
    if (event->type() == QEvent::ParentChange) {
        syncFocus();
        if (!isWindow()) WindowChromeInstaller::concealSystemTitlebar(window());
    }
    QWidget::changeEvent(event);
}

void SlimBar::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    event->accept();
    // This only arms a drag; the window moves once the pointer has gone the drag distance, so a
    // double click can still follow.
    startWindowDrag(this, event);
}

// Qt reports only the second press of a series as a double click; a third press is a plain
// press again, so a triple click never undoes what the double click did.
void SlimBar::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    event->accept();
    doubleClick();
}

void SlimBar::doubleClick() {
    // Only a bar with the full set of controls, inside another window, reacts. With no stored
    // preference, titlebarDoubleClickAction receives nullopt and picks the action.
    if (controls_ != SlimControls::all || isWindow()) return;
    const auto stored = storedDoubleClickAction();
    switch (titlebarDoubleClickAction(stored ? std::optional<std::string_view>(*stored) : std::nullopt)) {
        case TitlebarDoubleClick::minimize:
            if (onMinimize) onMinimize();
            break;
        case TitlebarDoubleClick::zoom:
            if (onZoom) onZoom();
            break;
        case TitlebarDoubleClick::none:
            break;
    }
}

void SlimBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double W = width(), H = height();
    p.fillRect(rect(), chromeColor(look::ChromeColor::bar, this));
    // A one-pixel hairline at the bottom: with a height of 28, the box at y 0 flips to y 27.
    p.fillRect(toQRectF(look::flipped({0, 0, W, 1}, H)), chromeColor(look::ChromeColor::line, this));

    const QColor title = chromeColor(focused_ ? look::ChromeColor::fg : look::ChromeColor::mute, this);
    // Out of focus the app name drops to mute as well, so the secondary text fades to 0.7 to stay
    // fainter than it.
    const QColor secondary = chromeColor(look::ChromeColor::mute, this, focused_ ? 1.0 : 0.7);
    const auto layout = currentLayout();

    if (layout.mark) {
        const QRectF r = toQRectF(look::flipped(*layout.mark, H));
        const double alpha = focused_ ? 1.0 : 0.4;
        if (const auto* letter = std::get_if<SlimMark::Letter>(&mark_.value)) {
            const auto m = look::letterMark(letter->text);
            const look::ChromeColor tiles[] = {look::ChromeColor::green, look::ChromeColor::blue, look::ChromeColor::violet};
            QPainterPath path;
            path.addRoundedRect(r, 4, 4);
            p.fillPath(path, chromeColor(tiles[m.colorIndex], this, alpha));
            p.setPen(chromeColor(look::ChromeColor::glyph, this));
            p.setFont(uiFont(10, QFont::Bold));
            p.drawText(r, Qt::AlignCenter, QString::fromStdString(m.letter));
        } else {
            paintLogoTiles(p, look::slimMarkTiles(*layout.mark), H, this, alpha);
        }
    }

    p.setPen(title);
    p.setFont(uiFont(13, QFont::DemiBold));
    drawClippedLine(p, toQRectF(look::flipped(layout.name, H)), oneLine(appName_));
    if (layout.title) {
        p.setPen(secondary);
        p.setFont(uiFont(13));
        drawClippedLine(p, toQRectF(look::flipped(*layout.title, H)), oneLine(pageTitle_));
    }

    const auto labels = keycaps();
    for (std::size_t i = 0; i < labels.size(); ++i) {
        // The loop indexes labels and boxes together, so the layout must return one keycap box per
        // label. The half-pixel inset puts the one-pixel stroke on whole pixels: edges at 100 and
        // 120 become 100.5 and 119.5, and the stroke covers 100 to 101 and 119 to 120.
        const QRectF r = toQRectF(look::flipped(layout.keycaps[i], H)).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath path;
        path.addRoundedRect(r, 4, 4);
        p.fillPath(path, chromeColor(look::ChromeColor::bar, this));
        p.setPen(QPen(chromeColor(look::ChromeColor::line, this), 1));
        p.drawPath(path);
        p.setPen(title);
        p.setFont(uiFont(10, QFont::DemiBold));
        p.drawText(r, Qt::AlignCenter, QString::fromStdString(labels[i]));
    }
}

}  // namespace qb::ui
