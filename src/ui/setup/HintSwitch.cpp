// Hint switch; see HintSwitch.h.
#include "ui/setup/HintSwitch.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

#include "ui/kit/Look.h"

namespace qb::ui {

namespace {
// Draws a switch whose look depends on one progress value. setProgress stores it as given and
// repaints; paintEvent takes the knob position and track colour from knobX and trackOn, which both
// clamp it here, with NaN and infinities counting as 0.
double clamped(double progress) { return std::isfinite(progress) ? std::clamp(progress, 0.0, 1.0) : 0.0; }
}  // namespace

HintSwitch::HintSwitch(QWidget* parent) : QWidget(parent) { setFixedSize(36, 20); }

// The knob travels 16 pixels: a progress of 0.5 gives 0.5 * 16 + 3 = 11.
double HintSwitch::knobX(double progress) { return clamped(progress) * (36 - 20) + 3; }
bool HintSwitch::trackOn(double progress) { return clamped(progress) > 0.55; }

void HintSwitch::setProgress(double progress) {
    if (progress == progress_) return;
    progress_ = progress;
    update();
}

void HintSwitch::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath track;
    track.addRoundedRect(QRectF(0, 0, 36, 20), 10, 10);
    p.fillPath(track, themeColor(trackOn(progress_) ? look::ThemeColor::green : look::ThemeColor::line, this));
    const double x = knobX(progress_);
    p.setPen(Qt::NoPen);
    // The shadow goes first, half a pixel lower, so the white knob leaves only its lower edge
    // showing.
    p.setBrush(QColor(0, 0, 0, 64));
    p.drawEllipse(QRectF(x, 3.5, 14, 14));
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(x, 3, 14, 14));
}

}  // namespace qb::ui
