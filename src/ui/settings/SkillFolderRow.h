// One agent skill folder in the Agents tab: the folder, its status, and Install/Update and
// Remove as the status allows; faded while the folder does not exist.
#pragma once

#include <QWidget>

#include "app/SkillRow.h"

class QGraphicsOpacityEffect;

namespace qb {
class AppModel;
}

namespace qb::ui::kit {
class Label;
}  // namespace qb::ui::kit

namespace qb::ui {

class ThemeButton;
class SkillFolderRow : public QWidget {
public:
    SkillFolderRow(AppModel& model, const SkillRow& row, QWidget* parent = nullptr);
    void update(const SkillRow& row);
    const SkillRow& row() const { return row_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AppModel& model_;
    SkillRow row_;
    kit::Label* folder_;
    kit::Label* status_;
    ThemeButton* install_;
    ThemeButton* remove_;
    QGraphicsOpacityEffect* fade_;
};

}  // namespace qb::ui
