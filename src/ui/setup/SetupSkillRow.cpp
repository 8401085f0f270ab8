// Setup skill row; see SetupSkillRow.h.
#include "ui/setup/SetupSkillRow.h"

#include <QHBoxLayout>

#include "app/AppModel.h"
#include "ui/forms/SkillRowText.h"
#include "ui/kit/Look.h"
#include "ui/theme/ThemeWidgets.h"

namespace qb::ui {

// Shows one skill folder as its name, a status and an install button, and passes a click to the
// model. The row keeps its own copy of the SkillRow; update() replaces it and derives the status
// and button from the new data, and the constructor ends with that same call. The folder label is
// written once, so later updates must be for the same folder.
SetupSkillRow::SetupSkillRow(AppModel& model, const SkillRow& row, QWidget* parent)
    : QWidget(parent), model_(model), row_(row) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* folder = new kit::Label(kit::qs(row.folder), kit::mono(kit::Style::caption), look::ThemeColor::fg, this);
    folder->setObjectName("folder");
    status_ = new kit::Label({}, kit::font(kit::Style::caption), look::ThemeColor::mute, this);
    status_->setObjectName("status");
    button_ = new ThemeButton("Install", ButtonKind::secondary, this);
    button_->setObjectName("install");
    layout->addWidget(folder);
    layout->addStretch(1);
    layout->addWidget(status_);
    layout->addWidget(button_);
    connect(button_, &QPushButton::clicked, this, [this] {
        // Copied first, because an install that leads back to update() would overwrite row_ while
        // the call still runs.
        const std::string folder = row_.folder;
        model_.installSkill(folder);
    });
    update(row);
}

void SetupSkillRow::update(const SkillRow& row) {
    row_ = row;
    status_->setText(kit::qs(SkillRowText::status(row.present, row.status)));
    const auto button = SkillRowText::setupButton(row.present, row.status);
    // With no value the button is hidden and keeps its last title until a later update brings one.
    if (button) {
        button_->setText(kit::qs(button->title));
        button_->setEnabled(button->enabled);
        button_->updateGeometry();
    }
    button_->setVisible(button.has_value());
}

}  // namespace qb::ui
