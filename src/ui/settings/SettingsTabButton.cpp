// Tab strip button; see SettingsTabButton.h.
#include "ui/settings/SettingsTabButton.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

#include "ui/kit/Look.h"

namespace qb::ui {

using look::ThemeColor;

// Draws one tab of the settings strip by hand: a tile with a small vector icon, the title under
// it, and marks for the selected and focused states. The constructor takes title, object name and
// fixed size from the tab, which never changes afterwards. paintEvent() lays out the parts and
// calls paintIcon() between filling the tile and outlining it. The checked state is the only sign
// of selection here, and the owner has to keep it in step with the tab shown.
QString settingsTabTitle(SettingsTab tab) {
    switch (tab) {
        case SettingsTab::apps: return "Apps";
        case SettingsTab::hotkeys: return "Hotkeys";
        case SettingsTab::tiling: return "Tiling";
        case SettingsTab::agents: return "Agents";
        case SettingsTab::general: return "General";
    }
    return {};
}

namespace {
// The outline colour of a selected tab's tile; hotkeys and tiling share green.
ThemeColor tint(SettingsTab tab) {
    switch (tab) {
        case SettingsTab::apps: return ThemeColor::blue;
        case SettingsTab::hotkeys:
        case SettingsTab::tiling: return ThemeColor::green;
        case SettingsTab::agents: return ThemeColor::violet;
        case SettingsTab::general: return ThemeColor::mute;
    }
    return ThemeColor::mute;
}
}  // namespace

SettingsTabButton::SettingsTabButton(SettingsTab tab, QWidget* parent) : QAbstractButton(parent), tab_(tab) {
    setText(settingsTabTitle(tab));
    setAccessibleName(settingsTabTitle(tab));
    setObjectName(QStringLiteral("tab-") + kit::qs(rawValue(tab)));
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    // Tab reaches the button but a click does not focus it, so using the mouse leaves the keyboard
    // where it was.
    setFocusPolicy(Qt::TabFocus);
    setFixedSize(sizeHint());
}

// From the top: margin 4, icon 24, gap 4, title 15, margin 4, so 76 by 51 for every tab whatever
// its title. paintEvent() uses the same numbers: the icon spans y 4 to 28 and the title 32 to 47.
// Change both together.
QSize SettingsTabButton::sizeHint() const { return {76, 4 + 24 + 4 + 15 + 4}; }

void SettingsTabButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool selected = isChecked();
    if (selected) {
        QPainterPath back;
        back.addRoundedRect(QRectF(rect()), 8, 8);
        p.fillPath(back, themeColor(ThemeColor::fg, this, 0.08));
    }
    const QRectF icon((width() - 24) / 2.0, 4, 24, 24);
    QPainterPath tile;
    // Inset by half the 1.5 pen of the selected outline, so the stroke's outer edge ends on the 24
    // pixel box.
    tile.addRoundedRect(icon.adjusted(0.75, 0.75, -0.75, -0.75), 7, 7);
    p.fillPath(tile, themeColor(ThemeColor::bg2, this));
    paintIcon(p, icon);
    p.setPen(selected ? QPen(themeColor(tint(tab_), this), 1.5) : QPen(themeColor(ThemeColor::line, this), 1));
    // paintIcon() can leave a brush set, as the general tab's knobs do; without this reset
    // drawPath() would fill the tile again and cover the icon.
    p.setBrush(Qt::NoBrush);
    p.drawPath(tile);
    p.setFont(uiFont(11, selected ? QFont::DemiBold : QFont::Normal));
    p.setPen(themeColor(selected ? ThemeColor::fg : ThemeColor::mute, this));
    p.drawText(QRectF(0, icon.bottom() + 4, width(), 15), Qt::AlignHCenter | Qt::AlignVCenter, text());
    if (hasFocus()) {
        p.setPen(QPen(themeColor(ThemeColor::blue, this, 0.6), 2));
        p.setBrush(Qt::NoBrush);
        // Inset by half the 2 pixel pen, so the ring is not cut off at the widget's edge.
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 7, 7);
    }
}

void SettingsTabButton::paintIcon(QPainter& p, const QRectF& box) {
    const QPointF c = box.center();
    switch (tab_) {
        case SettingsTab::apps: {
            const double x0 = c.x() - 5.5, y0 = c.y() - 5.5;
            for (int i = 0; i < 4; ++i) {
                QPainterPath sq;
                // Squares of 5 with a gap of 1 make 11 across, hence the 5.5 offset. i % 2 is the
                // column and i / 2 the row: i = 3 lands at 6, 6.
                sq.addRoundedRect(QRectF(x0 + (i % 2) * 6, y0 + (i / 2) * 6, 5, 5), 1, 1);
                p.fillPath(sq, themeColor(ThemeColor::blue, this, i == 0 ? 1.0 : 0.6));
            }
            break;
        }
        case SettingsTab::hotkeys: {
            // A keyboard: an outlined body with two rows of keys and a space bar, as wide as
            // the other tabs' icons are high. The body's top edge sits on a whole pixel, so it
            // stays crisp at scale 1.
            const double x0 = c.x() - 8, y0 = std::floor(c.y() - 5.5);
            const QColor ink = themeColor(ThemeColor::green, this);
            QPainterPath body;
            // With the odd-even rule the inner rectangle cuts a hole in the outer one, leaving a
            // frame 1.4 thick.
            body.setFillRule(Qt::OddEvenFill);
            const QRectF outer(x0, y0, 16, 11);
            body.addRoundedRect(outer, 2.5, 2.5);
            body.addRoundedRect(outer.adjusted(1.4, 1.4, -1.4, -1.4), 1.3, 1.3);
            p.fillPath(body, ink);
            for (int row = 0; row < 2; ++row) {
                for (int key = 0; key < 5; ++key) {
                    p.fillRect(QRectF(x0 + 2.2 + key * 2.6, y0 + 2.6 + row * 2.6, 1.8, 1.8), ink);
                }
            }
            p.fillRect(QRectF(x0 + 4.8, y0 + 7.8, 6.4, 1.6), ink);
            break;
        }
        case SettingsTab::tiling: {
            // half is (13 - 1.3) / 2 = 5.85, so two halves and the gap fill the 13 pixel square
            // exactly.
            const double s = 13, gap = 1.3, half = (s - gap) / 2, r = 1.6;
            const double x0 = c.x() - s / 2, y0 = c.y() - s / 2;
            const auto tile = [&](QRectF b, ThemeColor col) {
                QPainterPath path;
                path.addRoundedRect(b, r, r);
                p.fillPath(path, themeColor(col, this));
            };
            tile({x0, y0, half, s}, ThemeColor::green);
            tile({x0 + half + gap, y0, half, half}, ThemeColor::blue);
            tile({x0 + half + gap, y0 + half + gap, half, half}, ThemeColor::violet);
            break;
        }
        case SettingsTab::agents:
            p.setFont(monoFont(11, QFont::Bold));
            p.setPen(themeColor(ThemeColor::violet, this));
            p.drawText(box, Qt::AlignCenter, QStringLiteral(">_"));
            break;
        case SettingsTab::general: {
            // Three sliders, each a line with a knob.
            p.setPen(QPen(themeColor(ThemeColor::mute, this), 1.4, Qt::SolidLine, Qt::RoundCap));
            const double knobs[3] = {0.3, 0.7, 0.45};
            for (int i = 0; i < 3; ++i) {
                const double y = c.y() - 4.5 + i * 4.5;
                p.drawLine(QPointF(c.x() - 6, y), QPointF(c.x() + 6, y));
                // Filled with the tile's own colour, so the line does not show through the knob.
                p.setBrush(themeColor(ThemeColor::bg2, this));
                p.drawEllipse(QPointF(c.x() - 6 + 12 * knobs[i], y), 1.8, 1.8);
            }
            break;
        }
    }
}

}  // namespace qb::ui
