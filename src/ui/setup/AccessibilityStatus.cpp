// Permission status; see AccessibilityStatus.h.
#include "ui/setup/AccessibilityStatus.h"

#include <QHBoxLayout>
#include <QPainter>

#include "ui/kit/Look.h"

namespace qb::ui {

AccessibilityStatus::AccessibilityStatus(QWidget* parent) : QWidget(parent) {
    setObjectName("accessibilityStatus");
    setFixedHeight(22);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(28, 0, 0, 0);
    row->setSpacing(8);
    label_ = new kit::Label({}, kit::font(13), kit::Color::fg, this);
    label_->setObjectName("statusText");
    row->addWidget(label_);
    setOn(false);
    on_ = true;
    setOn(false);
}

QString AccessibilityStatus::text() const { return label_->text(); }

void AccessibilityStatus::setOn(bool on) {
    if (on == on_) return;
    on_ = on;
    label_->setText(on ? "Accessibility is on" : "Accessibility is off");
    label_->setFont(kit::font(13, on ? QFont::DemiBold : QFont::Normal));
    label_->setFixedColor(on ? kit::rgb(126, 231, 135) : kit::rgb(154, 164, 175));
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
        p.setBrush(kit::rgb(126, 231, 135));
        p.drawEllipse(QRectF(0, 1, 20, 20));
        p.setPen(kit::rgb(11, 13, 16));
        p.setFont(kit::font(12, QFont::Black));
        p.drawText(QRectF(0, 1, 20, 20), Qt::AlignCenter, QStringLiteral("\u2713"));
    } else {
        p.setBrush(kit::rgb(110, 118, 129));
        p.drawEllipse(QRectF(0, 6.5, 9, 9));
    }
}

}  // namespace qb::ui
