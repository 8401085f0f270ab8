// Permission status; see AccessibilityStatus.h.
#include "ui/setup/AccessibilityStatus.h"

#include <QHBoxLayout>
#include <QPainter>

#include "core/setup/WindowAccessText.h"
#include "ui/kit/Look.h"

namespace qb::ui {

// Shows whether window access is on, as a label beside a painted symbol. setOn() is the one place
// that changes state: it updates text, font, colour and margin together and asks for a repaint,
// and paintEvent() picks the symbol from on_.
AccessibilityStatus::AccessibilityStatus(QWidget* parent) : QWidget(parent) {
    setObjectName("accessibilityStatus");
    setFixedHeight(22);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(28, 0, 0, 0);
    row->setSpacing(8);
    label_ = new kit::Label({}, uiFont(13), look::ThemeColor::fg, this);
    label_->setObjectName("statusText");
    row->addWidget(label_);
    setOn(false);
    // setOn() returns early when the value is unchanged. Setting the opposite value first makes
    // the next call run in full, so the label starts with its off text and look.
    on_ = true;
    setOn(false);
}

QString AccessibilityStatus::text() const { return label_->text(); }

void AccessibilityStatus::setOn(bool on) {
    if (on == on_) return;
    on_ = on;
    label_->setText(kit::qs(on ? WindowAccessText::on : WindowAccessText::off));
    label_->setFont(uiFont(13, on ? QFont::DemiBold : QFont::Normal));
    label_->setRole(on ? look::ThemeColor::green : look::ThemeColor::mute);
    // The margin is the symbol's width plus a gap of 8: 20 + 8 for the disc, 9 + 8 for the dot.
    layout()->setContentsMargins(on ? 28 : 17, 0, 0, 0);
    setAccessibleName(label_->text());
    updateGeometry();
    update();
}

void AccessibilityStatus::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    if (on_) {
        p.setBrush(themeColor(look::ThemeColor::green, this));
        p.drawEllipse(QRectF(0, 1, 20, 20));
        p.setPen(themeColor(look::ThemeColor::onAccent, this));
        p.setFont(uiFont(12, QFont::Black));
        p.drawText(QRectF(0, 1, 20, 20), Qt::AlignCenter, QStringLiteral("\u2713"));
    } else {
        p.setBrush(themeColor(look::ThemeColor::mute, this));
        // Centred at y = 11, the middle of the 22 high row, as is the larger disc.
        p.drawEllipse(QRectF(0, 6.5, 9, 9));
    }
}

}  // namespace qb::ui
