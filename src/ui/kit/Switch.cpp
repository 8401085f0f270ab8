// Switch; see Switch.h.
#include "ui/kit/Switch.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include "ui/kit/Look.h"

namespace qb::ui::kit {

using look::ThemeColor;

namespace {
// sizeHint() adds 2 px to each of these, one on either side of the track.
constexpr int trackW = 34, trackH = 20;
}

Switch::Switch(const QString& title, QWidget* parent) : QAbstractButton(parent) {
    setText(title);
    setAccessibleName(title);
    // Being checkable lets QAbstractButton flip the state itself on a click or Space; paintEvent()
    // only reads isChecked().
    setCheckable(true);
    setFont(kit::font(Style::body));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
}

void Switch::setTitleHidden(bool hidden) {
    titleHidden_ = hidden;
    updateGeometry();
    update();
}

QSize Switch::sizeHint() const {
    if (titleHidden_) return {trackW + 2, trackH + 2};
    const QFontMetrics fm(font());
    // A title 100 px wide gives a width of 152: paintEvent() then puts the track at x = 117 and
    // leaves the text 105 px, so it is not cut at this size.
    return {fm.horizontalAdvance(text()) + 16 + trackW + 2, std::max(trackH + 2, fm.height() + 4)};
}

void Switch::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The opacity holds for all that is drawn after it, so a disabled switch fades as a whole.
    if (!isEnabled()) p.setOpacity(0.45);
    const QRectF track(width() - trackW - 1, (height() - trackH) / 2.0, trackW, trackH);
    if (!titleHidden_) {
        p.setPen(themeColor(ThemeColor::fg, this));
        p.setFont(font());
        p.drawText(QRectF(0, 0, track.left() - 12, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    }
    QPainterPath capsule;
    capsule.addRoundedRect(track, trackH / 2.0, trackH / 2.0);
    p.fillPath(capsule, isChecked() ? themeColor(ThemeColor::green, this) : themeColor(ThemeColor::line, this));
    if (hasFocus()) {
        p.setPen(QPen(themeColor(ThemeColor::blue, this, 0.6), 2));
        p.drawRoundedRect(track.adjusted(-1, -1, 1, 1), trackH / 2.0 + 1, trackH / 2.0 + 1);
    }
    const double knob = trackH - 4;
    // The knob is 16 px wide with a 2 px gap, so it starts at 2 px into the track when off and at
    // 16 px when on.
    const double x = isChecked() ? track.right() - 2 - knob : track.left() + 2;
    p.setPen(Qt::NoPen);
    // The translucent disc half a pixel lower acts as a shadow and has to be drawn before the
    // white knob covers it.
    p.setBrush(QColor(0, 0, 0, 60));
    p.drawEllipse(QRectF(x, track.top() + 2.5, knob, knob));
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(x, track.top() + 2, knob, knob));
}

}  // namespace qb::ui::kit
