// Command-line step; see CommandLineStep.h.
#include "ui/setup/CommandLineStep.h"

#include <QVBoxLayout>

#include <cstdlib>

#include "app/AppModel.h"
#include "app/CLILink.h"
#include "core/paths/HomeRelative.h"
#include "ui/setup/SetupText.h"
#include "ui/theme/ThemeWidgets.h"

namespace qb::ui {

// Offers to link the quillbay command, or reports where it already is. A hit on the PATH hides the
// button and fixes the status line to that location. Otherwise a click installs the link and
// stores the result in message_, which the caller owns and which must outlive the step, and
// showMessage displays it.
CommandLineStep::CommandLineStep(AppModel& model, std::string& message, QWidget* parent)
    : QWidget(parent), model_(model), message_(message) {
    setObjectName("commandLineStep");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    column->addWidget(SetupText::eyebrow(3));
    column->addWidget(SetupText::title("The quillbay command"));
    // getenv returns null when PATH is unset; an empty string then takes its place.
    const char* path = std::getenv("PATH");
    // Only until the user links it here: then the step tells how that went.
    if (message_.empty()) found_ = CLILink::onPath(path ? path : "");
    column->addWidget(SetupText::lead(found_ ? "The command talks to this tray app."
                                             : "Link it into /usr/local/bin, or into ~/.local/bin if that directory is "
                                               "yours. The command talks to this tray app."));
    auto* link = new ThemeButton("Link quillbay", ButtonKind::primary, this);
    link->setObjectName("linkQuillbay");
    link->setVisible(!found_);
    column->addWidget(link, 0, Qt::AlignLeft);
    status_ = new StatusLine(StatusLine::Kind::ok, "", std::nullopt, this);
    status_->setObjectName("linkStatus");
    column->addWidget(status_);
    connect(link, &QPushButton::clicked, this, [this] {
        const std::string result = CLILink::install(model_.programPath(), model_.folders());
        // Success is read from the result's wording: rfind at position 0 is a prefix test.
        // showMessage tests the same prefix, so both must change together with the text that
        // install returns.
        if (result.rfind("Linked", 0) == 0) {
            model_.showSuccess(result);
        } else {
            model_.setBanner(result);
        }
        message_ = result;
        showMessage();
    });
    showMessage();
}

void CommandLineStep::showMessage() {
    if (found_) {
        status_->set(StatusLine::Kind::ok, CLILink::alreadyThere(homeRelative(*found_, model_.home())));
        status_->show();
        return;
    }
    if (!message_.empty()) {
        status_->set(message_.rfind("Linked", 0) == 0 ? StatusLine::Kind::ok : StatusLine::Kind::err,
                     message_);
    }
    // Before the first attempt there is no message and the line stays hidden.
    status_->setVisible(!message_.empty());
}

}  // namespace qb::ui
