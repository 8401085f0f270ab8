// Step 6: the summary of the chords to remember.
#pragma once

#include <QWidget>

namespace qb {
class AppModel;
}

namespace qb::ui {

class SummaryRow;

class DoneStep : public QWidget {
public:
    explicit DoneStep(AppModel& model, QWidget* parent = nullptr);
    void refresh();

private:
    AppModel& model_;
    SummaryRow* arrange_;
    SummaryRow* newApp_;
    SummaryRow* agent_;
    SummaryRow* layouts_;
};

}  // namespace qb::ui
