// Step 3: linking the quillbay command onto the PATH, with the outcome under the button.
#pragma once

#include <QWidget>

#include <string>

namespace qb {
class AppModel;
}

namespace qb::ui {

class StatusLine;
class CommandLineStep : public QWidget {
public:
    // `message` is the window's record of the last link attempt; it outlives the step.
    CommandLineStep(AppModel& model, std::string& message, QWidget* parent = nullptr);

private:
    void showMessage();
    AppModel& model_;
    std::string& message_;
    StatusLine* status_;
};

}  // namespace qb::ui
