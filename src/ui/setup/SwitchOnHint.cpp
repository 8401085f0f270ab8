// Switch hint; see SwitchOnHint.h.
#include "ui/setup/SwitchOnHint.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

#include "core/tile/SwitchHint.h"
#include "ui/kit/Look.h"
#include "ui/setup/HintSwitch.h"
#include "ui/theme/ThemeWidgets.h"

namespace qb::ui {

using look::ThemeColor;

namespace {
// Seconds since 1 January 2001, so every hint on screen moves in step with the same clock.
double referenceSeconds() { return static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0 - 978307200.0; }
}  // namespace

// Moves a small switch beside the app's logo and name while the hint is visible and not held on.
// Each tick passes the clock to showTime(), which works out the position from the time alone, so a
// late or missed tick does not shift the loop. setHeldOn() and the show and hide events share the
// timer and stop it when there is nothing to animate.
SwitchOnHint::SwitchOnHint(QWidget* parent) : QWidget(parent) {
    setObjectName("switchOnHint");
    setAccessibleName({});
    auto* wrap = new QVBoxLayout(this);
    wrap->setContentsMargins(0, 0, 0, 0);
    wrap->addStretch(1);
    auto* rowHost = new QWidget(this);
    auto* row = new QHBoxLayout(rowHost);
    row->setContentsMargins(10, 8, 10, 8);
    row->setSpacing(8);
    row->addWidget(new LogoView(16, false, rowHost));
    row->addWidget(new kit::Label("Quillbay", kit::font(kit::Style::callout, QFont::DemiBold), ThemeColor::fg, rowHost));
    row->addStretch(1);
    row->addSpacing(8);
    switch_ = new HintSwitch(rowHost);
    row->addWidget(switch_);
    rowHost->setObjectName("hintRow");
    wrap->addWidget(rowHost);
    wrap->addStretch(1);
    // Integer division gives 33 ms. The timer is not started here; showEvent() does that.
    timer_.setInterval(1000 / 30);
    connect(&timer_, &QTimer::timeout, this, [this] { showTime(referenceSeconds()); });
    showTime(referenceSeconds());
}

void SwitchOnHint::showTime(double seconds) { switch_->setProgress(held_ ? 1.0 : switchHintProgress(seconds)); }

void SwitchOnHint::setHeldOn(bool held) {
    if (held_ == held) return;
    held_ = held;
    // A hidden hint released from its hold stays stopped, and showEvent() starts it when it next
    // appears.
    if (held_) {
        timer_.stop();
    } else if (isVisible()) {
        timer_.start();
    }
    // Needed when holding: the timer has just stopped, so no tick would bring the switch to 1.0.
    showTime(referenceSeconds());
}

void SwitchOnHint::showEvent(QShowEvent*) {
    if (!held_) timer_.start();
}
void SwitchOnHint::hideEvent(QHideEvent*) { timer_.stop(); }

void SwitchOnHint::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QWidget* row = findChild<QWidget*>("hintRow");
    if (!row) return;
    QPainterPath box;
    // The half-pixel inset keeps the 1 px outline inside the row's edges and on whole pixels. The
    // row is a direct child, so its geometry is already in this widget's coordinates.
    box.addRoundedRect(QRectF(row->geometry()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    p.fillPath(box, themeColor(ThemeColor::field, this));
    p.setPen(QPen(themeColor(ThemeColor::line, this), 1));
    p.drawPath(box);
}

}  // namespace qb::ui
