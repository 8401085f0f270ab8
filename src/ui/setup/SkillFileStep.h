// Step 4: installing the skill file into the agent folders the user chooses.
#pragma once

#include <QWidget>

#include <vector>

class QVBoxLayout;

namespace qb {
class AppModel;
}

namespace qb::ui {

class SetupSkillRow;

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
};

}  // namespace qb::ui
