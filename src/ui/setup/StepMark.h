// A setup step's mark in the rail: a green check when done, its number outlined in green when
// current, its number outlined in grey when ahead.
#pragma once

#include <QWidget>

#include "ui/forms/SetupRail.h"

namespace qb::ui {

class StepMark : public QWidget {
public:
    explicit StepMark(int index, QWidget* parent = nullptr);
    void setStep(int step);
    SetupRail::Mark mark() const { return SetupRail::mark(index_, step_); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int index_;
    int step_ = 0;
};

}  // namespace qb::ui
