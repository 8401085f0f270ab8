// Skill folder row; see SkillFolderRow.h.
#include "ui/settings/SkillFolderRow.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>

#include "app/AppModel.h"
#include "ui/forms/SkillRowText.h"
#include "ui/kit/Look.h"
#include "ui/theme/ThemeWidgets.h"

namespace qb::ui {

using look::ThemeColor;

// Shows one skill folder and sends its two button clicks to the model. The constructor builds the
// child widgets once and then calls update(), which stores the row and derives status text,
// colour, button visibility and fading from its present and status values through SkillRowText.
// The folder label is filled here alone, so later updates are expected to describe the same
// folder.
SkillFolderRow::SkillFolderRow(AppModel& model, const SkillRow& row, QWidget* parent)
    : QWidget(parent), model_(model), row_(row) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 6, 12, 7);
    folder_ = new kit::Label(kit::qs(row.folder), kit::mono(kit::Style::caption), ThemeColor::fg, this);
    folder_->setObjectName("folder");
    status_ = new kit::Label({}, kit::mono(kit::Style::caption2), ThemeColor::mute, this);
    status_->setObjectName("status");
    install_ = new ThemeButton("Install", ButtonKind::secondary, this);
    install_->setObjectName("install");
    remove_ = new ThemeButton("Remove", ButtonKind::destructive, this);
    remove_->setObjectName("remove");
    layout->addWidget(folder_);
    layout->addStretch(1);
    layout->addWidget(status_);
    layout->addWidget(install_);
    layout->addWidget(remove_);
    fade_ = new QGraphicsOpacityEffect(this);
    setGraphicsEffect(fade_);
    connect(install_, &QPushButton::clicked, this, [this] {
        // A copy, because update() reassigns row_; if the model call leads back to update(), the
        // argument stays intact.
        const std::string folder = row_.folder;
        model_.installSkill(folder);
    });
    connect(remove_, &QPushButton::clicked, this, [this] {
        const std::string folder = row_.folder;
        model_.uninstallSkill(folder);
    });
    update(row);
}

void SkillFolderRow::update(const SkillRow& row) {
    row_ = row;
    status_->setText(kit::qs(SkillRowText::status(row.present, row.status)));
    switch (SkillRowText::tone(row.present, row.status)) {
        case SkillRowText::Tone::mute: status_->setRole(ThemeColor::mute); break;
        case SkillRowText::Tone::green: status_->setRole(ThemeColor::green); break;
        case SkillRowText::Tone::warn: status_->setRole(ThemeColor::warn); break;
    }
    const auto install = SkillRowText::installButton(row.present, row.status);
    // The label is replaced only when there is an action to offer; otherwise the button is hidden,
    // so its old text is never seen.
    if (install) install_->setText(kit::qs(*install));
    install_->setVisible(install.has_value());
    // The new label can be wider or narrower, so the layout has to ask for the size again.
    install_->updateGeometry();
    remove_->setVisible(SkillRowText::showsRemove(row.present, row.status));
    fade_->setOpacity(row.present ? 1.0 : 0.55);
    // At full opacity the effect is switched off, so the row paints directly instead of through an
    // offscreen image.
    fade_->setEnabled(!row.present);
}

void SkillFolderRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    Card::paintRowRule(p, this);
}

}  // namespace qb::ui
