// Window-access step; see AccessibilityStep.h.
#include "ui/setup/AccessibilityStep.h"

#include <QVBoxLayout>

#include "app/AppModel.h"
#include "core/setup/SetupStep.h"
#include "core/setup/WindowAccessText.h"
#include "ui/kit/Look.h"
#include "ui/setup/AccessibilityDemo.h"
#include "ui/setup/AccessibilityStatus.h"
#include "ui/setup/SwitchOnHint.h"

namespace qb::ui {

namespace {
constexpr int textWidth = 340;
}  // namespace

AccessibilityStep::AccessibilityStep(AppModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    setObjectName("accessibilityStep");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    demo_ = new AccessibilityDemo(this);
    column->addWidget(demo_, 0, Qt::AlignHCenter);

    QFont eyebrowFont = monoFont(10.5, QFont::Bold);
    eyebrowFont.setLetterSpacing(QFont::AbsoluteSpacing, 1.26);
    auto* eyebrow = new kit::Label(kit::qs(SetupSteps::eyebrow(SetupStep::accessibility)), eyebrowFont,
                                   look::ThemeColor::green, this);
    eyebrow->setObjectName("eyebrow");
    column->addWidget(eyebrow, 0, Qt::AlignHCenter);

    QFont headingFont = uiFont(27, QFont::Bold);
    headingFont.setLetterSpacing(QFont::AbsoluteSpacing, -0.27);
    auto* heading = new kit::Label("Window access", headingFont, look::ThemeColor::fg, this);
    heading->setObjectName("stepTitle");
    column->addWidget(heading, 0, Qt::AlignHCenter);

    const auto centred = [this](const char* name) {
        auto* label = new kit::Label({}, uiFont(13), look::ThemeColor::mute, this);
        label->setObjectName(name);
        // A narrow centred column, as tall as the lines of whichever text it shows now.
        label->setWrapping(true);
        label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        label->setFixedWidth(textWidth);
        return label;
    };
    auto* lead = centred("lead");
    lead->setText("Quillbay needs it to move and resize your windows.");
    column->addWidget(lead, 0, Qt::AlignHCenter);

    // There is nothing to grant on X11: the step only tells whether window access is on.
    status_ = new AccessibilityStatus(this);
    column->addWidget(status_, 0, Qt::AlignHCenter);
    detail_ = centred("accessDetail");
    column->addWidget(detail_, 0, Qt::AlignHCenter);
    refresh();
}

void AccessibilityStep::refresh() {
    const bool on = model_.accessibilityOn();
    status_->setOn(on);
    // The hint shows the switch being turned on; with access on it shows it on.
    demo_->hint()->setHeldOn(on);
    const std::string_view detail = on                        ? WindowAccessText::onDetail
                                    : model_.waylandSession() ? WindowAccessText::waylandSession
                                                              : WindowAccessText::offDetail;
    if (detail_->text() != kit::qs(detail)) detail_->setText(kit::qs(detail));
}

}  // namespace qb::ui
