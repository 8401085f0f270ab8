// The Agents tab: the agent hotkey's switch, command and terminal, the skill folders with their
// install buttons, a field that adds a folder, and the banner (without the agent prompt, which
// the card shows itself).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/setup/SetupChoices.h"
#include "ui/kit/ScrollPage.h"
#include "ui/kit/Subscription.h"

namespace qb {
class AppModel;
}

namespace qb::ui::kit {
class Label;
class Picker;
class Switch;
class TextField;
}  // namespace qb::ui::kit

namespace qb::ui {

class BannerBlock;
class Card;
class KeycapRow;
class SkillFolderRow;
class StatusLine;
class ThemeButton;

class AgentSettings : public kit::ScrollPage {
public:
    explicit AgentSettings(AppModel& model, QWidget* parent = nullptr);
    ~AgentSettings() override;
    const std::vector<SkillFolderRow*>& skillRows() const { return skillRows_; }

protected:
    // Folders made since the controller last looked show as they are now.
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    void refreshSkills();
    AppModel& model_;
    KeycapRow* chord_;
    kit::Switch* enabled_;
    kit::Label* held_;  // the desktop holds the agent chord
    StatusLine* error_;
    kit::TextField* command_;
    kit::Picker* terminal_;
    std::vector<SetupTerminal> installedTerminals_;  // found when the tab was built
    std::string defaultTerminalApp_;                 // what the default terminal opens
    Card* skills_;
    std::vector<SkillFolderRow*> skillRows_;
    kit::TextField* folder_;
    ThemeButton* add_;
    BannerBlock* banner_;
    std::unique_ptr<kit::Subscription<AppModel>> subscription_;
};

}  // namespace qb::ui
