// Rail row; see RailRow.h.
#include "ui/setup/RailRow.h"

#include <QHBoxLayout>

#include "ui/forms/SetupRail.h"
#include "ui/kit/Look.h"
#include "ui/setup/StepMark.h"

namespace qb::ui {

// Pairs a mark with a title for one fixed step and restyles both through setStep() when the
// current step changes. The row stores only its own step; the current one is passed in each time
// and handed on to the mark, which remembers it.
RailRow::RailRow(SetupStep step, QWidget* parent) : QWidget(parent), step_(step) {
    setObjectName(kit::qs("rail-" + std::to_string(SetupSteps::rawValue(step))));
    setAccessibleName(kit::qs(SetupRail::accessibleName(step)));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 5, 0, 5);
    row->setSpacing(8);
    mark_ = new StepMark(SetupSteps::rawValue(step), this);
    row->addWidget(mark_);
    title_ = new kit::Label(kit::qs(SetupSteps::title(step)), kit::font(kit::Style::callout), look::ThemeColor::mute, this);
    row->addWidget(title_, 1);
    setStep(0);
}

void RailRow::setStep(int step) {
    mark_->setStep(step);
    const bool current = SetupSteps::rawValue(step_) == step;
    // Both cases set weight and colour, so a row that stops being current goes back to normal
    // weight and mute.
    title_->setFont(kit::font(kit::Style::callout, current ? QFont::Bold : QFont::Normal));
    title_->setRole(current ? look::ThemeColor::fg : look::ThemeColor::mute);
}

}  // namespace qb::ui
