// Step 4: installing the skill file into the agent folders the user chooses: each folder found
// here has its own button, and "Install all" shows while it has a folder to install into.
#pragma once

#include <QWidget>

#include <vector>

class QVBoxLayout;

namespace qb {
class AppModel;
}

namespace qb::ui {

class SetupSkillRow;
class ThemeButton;

namespace kit {
class Label;
}

class SkillFileStep : public QWidget {
public:
    explicit SkillFileStep(AppModel& model, QWidget* parent = nullptr);
    // Follows the controller's skill list: rows keyed by folder, updated in place.
    void refresh();
    const std::vector<SetupSkillRow*>& rows() const { return rows_; }

protected:
    // Folders made since the controller last looked show as they are now.
    void showEvent(QShowEvent* event) override;

private:
    AppModel& model_;
    QVBoxLayout* list_;
    std::vector<SetupSkillRow*> rows_;
    ThemeButton* installAll_;
    kit::Label* noFolder_;  // said when none of the folders is on this computer
};

}  // namespace qb::ui
