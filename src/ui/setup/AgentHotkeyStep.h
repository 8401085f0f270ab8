// Step 5: what the agent hotkey opens: a coding agent found on the PATH or a typed command, and
// the terminal it runs in. The choices live in the window (they survive Back and Continue);
// nothing is stored until Continue.
#pragma once

#include <QWidget>

#include <vector>

#include "ui/forms/AgentStepChoices.h"

namespace qb {
class AppModel;
}

namespace qb::ui::kit {
class Label;
class Picker;
class TextField;
}  // namespace qb::ui::kit

namespace qb::ui {

class AgentChoiceRow;
class KeycapRow;

class AgentHotkeyStep : public QWidget {
public:
    AgentHotkeyStep(AppModel& model, AgentStepChoices& choices, QWidget* parent = nullptr);
    void refresh();
    const std::vector<AgentChoiceRow*>& agentRows() const { return rows_; }

private:
    void showSelection();
    AppModel& model_;
    AgentStepChoices& choices_;
    KeycapRow* chord_;
    class StruckChord* struck_;
    kit::Label* lead_;
    std::vector<AgentChoiceRow*> rows_;  // one per found agent, then the custom row
    kit::TextField* custom_;
    kit::Picker* terminal_;
};

}  // namespace qb::ui
