// Chord field; see HotkeyDraft.h.
#include "ui/settings/HotkeyDraft.h"

#include <QHBoxLayout>

#include "core/hotkey/HotkeyKeycaps.h"
#include "ui/forms/SettingsRules.h"
#include "ui/kit/Look.h"
#include "ui/kit/TextField.h"
#include "ui/theme/Keycaps.h"

namespace qb::ui {

HotkeyDraft::HotkeyDraft(const QString& title, const std::string& value, int titleWidth,
                         std::function<void(const std::string&)> onCommit, QWidget* parent)
    : QWidget(parent), onCommit_(std::move(onCommit)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    auto* label = new kit::Label(title, kit::font(kit::Style::body), look::ThemeColor::fg, this);
    label->setFixedWidth(titleWidth);
    row->addWidget(label);
    field_ = new kit::TextField(kit::qs(SettingsRules::placeholder(value)), true, this);
    field_->setObjectName("chordField");
    field_->setAccessibleName(title);
    field_->setText(kit::qs(value));
    row->addWidget(field_, 1);
    preview_ = new KeycapRow({}, KeycapTint::neutral, KeycapSize::small, this);
    preview_->setObjectName("preview");
    // The previews share one column, so the fields of every row line up.
    auto* previewColumn = new QWidget(this);
    previewColumn->setFixedWidth(124);
    auto* previewRow = new QHBoxLayout(previewColumn);
    previewRow->setContentsMargins(0, 0, 0, 0);
    preview_->setParent(previewColumn);
    previewRow->addWidget(preview_);
    previewRow->addStretch(1);
    row->addWidget(previewColumn);
    connect(field_, &QLineEdit::textChanged, this, [this] { showPreview(); });
    connect(field_, &QLineEdit::returnPressed, this,
            [this] { onCommit_(SettingsRules::committed(kit::str(field_->text()))); });
    showPreview();
}

void HotkeyDraft::setValue(const std::string& value) {
    const QString placeholder = kit::qs(SettingsRules::placeholder(value));
    if (field_->placeholderText() != placeholder) field_->setPlaceholderText(placeholder);
}

void HotkeyDraft::showPreview() {
    const std::string text = kit::str(field_->text());
    std::vector<std::string> caps = hotkeyKeycaps(text);
    if (caps.empty() && !text.empty()) caps.push_back(text);
    preview_->setLabels(std::move(caps));
    preview_->setVisible(!preview_->labels().empty());
}

}  // namespace qb::ui
