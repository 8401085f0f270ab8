// Skill-file step; see SkillFileStep.h.
#include "ui/setup/SkillFileStep.h"

#include <QVBoxLayout>

#include <algorithm>

#include "app/AppModel.h"
#include "ui/kit/Look.h"
#include "ui/setup/SetupSkillRow.h"
#include "ui/setup/SetupText.h"
#include "ui/theme/ThemeWidgets.h"

namespace qb::ui {

// Lists the model's skill folders as rows, with one button that installs into all those present.
// Clicks and showEvent() only call the model; the widgets change when refresh() runs and reads
// model_.skills() again. refresh() also decides whether the button or the "none of these folders"
// note shows.
SkillFileStep::SkillFileStep(AppModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    setObjectName("skillFileStep");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    column->addWidget(SetupText::eyebrow(4));
    column->addWidget(SetupText::title("Your coding agent"));
    column->addWidget(SetupText::lead("Install the Quillbay skill only in the folders you choose. It is a plain-text "
                                      "instruction file. Quillbay does not call an AI service."));
    auto* skills = new QVBoxLayout;
    skills->setSpacing(8);
    // The rows have a layout of their own, so refresh() can take them out and append them without
    // disturbing the note and button below.
    list_ = new QVBoxLayout;
    list_->setSpacing(8);
    skills->addLayout(list_);
    noFolder_ = new kit::Label("None of these folders is on this computer yet. Once your agent has made its folder, "
                               "install the skill from Settings \u203A Agents.",
                               kit::font(kit::Style::caption), look::ThemeColor::mute, this);
    noFolder_->setObjectName("noSkillFolder");
    noFolder_->setWrapping(true);
    skills->addWidget(noFolder_);
    installAll_ = new ThemeButton("Install all", ButtonKind::primary, this);
    installAll_->setObjectName("installAll");
    skills->addWidget(installAll_, 0, Qt::AlignLeft);
    column->addLayout(skills);
    connect(installAll_, &QPushButton::clicked, this, [this] { model_.installPresentSkills(); });
    refresh();
}

void SkillFileStep::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    model_.refreshSkills();  // a change comes back through the window's refresh()
}

// Reuses widgets by folder. With rows A, B and a new list B, C, B is claimed from spare, C is
// created, A is left over and removed, and the layout is refilled as B, C.
void SkillFileStep::refresh() {
    std::vector<SetupSkillRow*> next;
    std::vector<SetupSkillRow*> spare = rows_;
    for (const SkillRow& row : model_.skills()) {
        // Claimed entries are set to null in spare, so w is tested before its folder is read, and
        // a folder listed twice gets two widgets, not the same one twice.
        auto same = std::find_if(spare.begin(), spare.end(),
                                 [&](SetupSkillRow* w) { return w && w->row().folder == row.folder; });
        SetupSkillRow* widget = nullptr;
        if (same != spare.end()) {
            widget = *same;
            *same = nullptr;
            if (!(widget->row() == row)) widget->update(row);
        } else {
            widget = new SetupSkillRow(model_, row, this);
            widget->setObjectName(kit::qs("skill-" + row.folder));
        }
        next.push_back(widget);
    }
    // Entries still set matched no folder. Deletion is deferred because this may run inside a
    // click on that row's own button; hiding takes the row out of sight until then.
    for (SetupSkillRow* gone : spare) {
        if (!gone) continue;
        list_->removeWidget(gone);
        gone->hide();
        gone->deleteLater();
    }
    // Comparing pointers catches added, removed and reordered rows, and leaves the layout alone
    // otherwise. As addWidget() only appends, all rows come out before they go back in the new
    // order.
    if (next != rows_) {
        for (SetupSkillRow* w : next) list_->removeWidget(w);
        for (SetupSkillRow* w : next) {
            list_->addWidget(w);
            w->show();
        }
    }
    rows_ = std::move(next);

    // "Install all" installs into the folders found here only: with none, it would do nothing.
    const std::vector<SkillRow>& skills = model_.skills();
    // If one folder is present and current and the others are absent, the button shows but is
    // disabled, and the note stays hidden.
    const bool anyPresent = std::any_of(skills.begin(), skills.end(), [](const SkillRow& r) { return r.present; });
    const bool anyToInstall = std::any_of(skills.begin(), skills.end(), [](const SkillRow& r) {
        return r.present && r.status != SkillInstallStatus::current;
    });
    installAll_->setVisible(anyPresent);
    installAll_->setEnabled(anyToInstall);
    noFolder_->setVisible(!anyPresent);
}

}  // namespace qb::ui
