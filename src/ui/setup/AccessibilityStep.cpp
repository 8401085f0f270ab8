// Accessibility step; see AccessibilityStep.h.
#include "ui/setup/AccessibilityStep.h"

#include <QVBoxLayout>

#include "app/AppModel.h"
#include "core/setup/SetupStep.h"
#include "ui/kit/Look.h"
#include "ui/setup/AccessibilityDemo.h"
#include "ui/setup/AccessibilityOpenButton.h"
#include "ui/setup/AccessibilityStatus.h"
#include "ui/setup/DragIntoListTile.h"

namespace qb::ui {

AccessibilityStep::AccessibilityStep(AppModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    setObjectName("accessibilityStep");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    column->addWidget(new AccessibilityDemo(this), 0, Qt::AlignHCenter);

    QFont eyebrowFont = monoFont(10.5, QFont::Bold);
    eyebrowFont.setLetterSpacing(QFont::AbsoluteSpacing, 1.26);
    auto* eyebrow = new kit::Label(kit::qs(SetupSteps::eyebrow(SetupStep::accessibility)), eyebrowFont,
                                   look::ThemeColor::green, this);
    eyebrow->setObjectName("eyebrow");
    column->addWidget(eyebrow, 0, Qt::AlignHCenter);

    QFont headingFont = uiFont(27, QFont::Bold);
    headingFont.setLetterSpacing(QFont::AbsoluteSpacing, -0.27);
    auto* heading = new kit::Label("Turn on Accessibility", headingFont, look::ThemeColor::fg, this);
    heading->setObjectName("stepTitle");
    column->addWidget(heading, 0, Qt::AlignHCenter);

    auto* lead = new kit::Label("Quillbay needs it to move and resize your windows.", uiFont(13), look::ThemeColor::mute,
                                this);
    lead->setWordWrap(true);
    lead->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    lead->setFixedWidth(340);
    column->addWidget(lead, 0, Qt::AlignHCenter);

    auto* open = new AccessibilityOpenButton("Open Accessibility Settings", this);
    open->setObjectName("openAccessibility");
    column->addWidget(open, 0, Qt::AlignHCenter);
    connect(open, &QPushButton::clicked, this, [this] { model_.openAccessibilitySettings(); });

    column->addWidget(new DragIntoListTile(this), 0, Qt::AlignHCenter);
    status_ = new AccessibilityStatus(this);
    column->addWidget(status_, 0, Qt::AlignHCenter);
    refresh();
}

void AccessibilityStep::refresh() { status_->setOn(model_.accessibilityOn()); }

}  // namespace qb::ui
