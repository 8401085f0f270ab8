// One skill folder in the setup window: the folder, its status and, for a folder that exists,
// the install button ("Installed" and disabled once current).
#pragma once

#include <QWidget>

#include "app/SkillRow.h"

namespace qb {
class AppModel;
}

namespace qb::ui::kit {
class Label;
}  // namespace qb::ui::kit

namespace qb::ui {

class ThemeButton;
class SetupSkillRow : public QWidget {
public:
    SetupSkillRow(AppModel& model, const SkillRow& row, QWidget* parent = nullptr);
    void update(const SkillRow& row);
    const SkillRow& row() const { return row_; }

private:
    AppModel& model_;
    SkillRow row_;
    kit::Label* status_;
    ThemeButton* button_;
};

}  // namespace qb::ui
