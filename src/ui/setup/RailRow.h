// One step in the setup window's rail: its mark and its title, bold while current.
#pragma once

#include <QWidget>

#include "core/setup/SetupStep.h"

namespace qb::ui::kit {
class Label;
}

namespace qb::ui {

class StepMark;

class RailRow : public QWidget {
public:
    RailRow(SetupStep step, QWidget* parent = nullptr);
    void setStep(int step);
    StepMark* mark() const { return mark_; }

private:
    SetupStep step_;
    StepMark* mark_;
    kit::Label* title_;
};

}  // namespace qb::ui
