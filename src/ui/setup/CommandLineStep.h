// Step 3: linking the quillbay command onto the PATH, with the outcome under the button; when the
// command is already on the PATH, the step says where instead of offering the link.
#pragma once

#include <QWidget>

#include <optional>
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
    // Where a shell finds quillbay now, when it does.
    std::optional<std::string> found_;
    StatusLine* status_;
};

}  // namespace qb::ui
