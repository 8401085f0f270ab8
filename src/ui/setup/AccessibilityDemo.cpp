// Demo area; see AccessibilityDemo.h.
#include "ui/setup/AccessibilityDemo.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "core/setup/SetupLayout.h"
#include "ui/kit/Look.h"
#include "ui/setup/SwitchOnHint.h"

namespace qb::ui {

// Paints a rounded panel and lays the switch hint inside it with a margin of 16 on each side. The
// size is fixed from SetupLayout, so the hint has to fit the box rather than stretch it.
AccessibilityDemo::AccessibilityDemo(QWidget* parent) : QWidget(parent) {
    setObjectName("accessibilityDemo");
    setFixedSize(static_cast<int>(SetupLayout::videoWidth), static_cast<int>(SetupLayout::videoHeight));
    auto* inset = new QVBoxLayout(this);
    inset->setContentsMargins(16, 16, 16, 16);
    hint_ = new SwitchOnHint(this);
    inset->addWidget(hint_);
}

void AccessibilityDemo::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    // The half pixel inset centres the 1 wide outline on whole pixels and keeps it inside the
    // widget.
    box.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    p.fillPath(box, themeColor(look::ThemeColor::bg2, this));
    p.setPen(QPen(themeColor(look::ThemeColor::line, this), 1));
    p.drawPath(box);
}

}  // namespace qb::ui
