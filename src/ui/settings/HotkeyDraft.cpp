// Chord field; see HotkeyDraft.h.
#include "ui/settings/HotkeyDraft.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>

#include "core/hotkey/HotkeyKeycaps.h"
#include "ui/forms/SettingsRules.h"
#include "ui/kit/Look.h"
#include "ui/kit/TextField.h"
#include "ui/theme/Keycaps.h"
#include "ui/theme/ThemeWidgets.h"

namespace qb::ui {

HotkeyDraft::HotkeyDraft(const QString& title, const std::string& value, int titleWidth, Commit onCommit,
                         QWidget* parent)
    : QWidget(parent), value_(value), onCommit_(std::move(onCommit)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    column->addLayout(row);
    auto* label = new kit::Label(title, kit::font(kit::Style::body), look::ThemeColor::fg, this);
    label->setFixedWidth(titleWidth);
    row->addWidget(label);
    field_ = new kit::TextField(kit::qs(SettingsRules::placeholder(value)), true, this);
    field_->setObjectName("chordField");
    field_->setAccessibleName(title);
    field_->setText(kit::qs(SettingsRules::fieldText(value)));
    row->addWidget(field_, 1);
    preview_ = new KeycapRow({}, KeycapTint::neutral, KeycapSize::small, this);
    preview_->setObjectName("preview");
    // The previews share one column, so the fields of every row line up (setPreviewWidth).
    previewColumn_ = new QWidget(this);
    previewColumn_->setFixedWidth(minimumPreviewWidth);
    auto* previewRow = new QHBoxLayout(previewColumn_);
    previewRow->setContentsMargins(0, 0, 0, 0);
    preview_->setParent(previewColumn_);
    previewRow->addWidget(preview_);
    previewRow->addStretch(1);
    row->addWidget(previewColumn_);
    // Under the field, where the binding notes start; hidden with its line while empty.
    warningLine_ = new QWidget(this);
    auto* warningRow = new QHBoxLayout(warningLine_);
    warningRow->setContentsMargins(titleWidth + 6, 0, 0, 0);
    warning_ = new kit::Label({}, kit::font(kit::Style::caption), look::ThemeColor::warn, warningLine_);
    warning_->setObjectName("warning");
    warning_->setWrapping(true);
    warningRow->addWidget(warning_, 1);
    warningLine_->hide();
    column->addWidget(warningLine_);
    connect(field_, &QLineEdit::textChanged, this, [this] { showPreview(); });
    connect(field_, &QLineEdit::returnPressed, this, [this] { commit(); });
    // Under the field, so a refusal is read where the chord was typed, however long the tab.
    refusal_ = new StatusLine(StatusLine::Kind::err, "", std::nullopt, this);
    refusal_->setObjectName("refusal");
    refusal_->setContentsMargins(titleWidth + 6, 0, 0, 0);
    refusal_->hide();
    column->addWidget(refusal_);
    showPreview();
}

void HotkeyDraft::commit() {
    const std::optional<std::string> refused = onCommit_(SettingsRules::committed(kit::str(field_->text())));
    if (!refused) {
        refusal_->hide();
        return;
    }
    // The refused text is not what config.toml holds: the field shows the chord in force.
    field_->setText(kit::qs(SettingsRules::fieldText(value_)));
    refusal_->set(StatusLine::Kind::err, *refused);
    refusal_->show();
}

void HotkeyDraft::setValue(const std::string& value) {
    value_ = value;
    const QString placeholder = kit::qs(SettingsRules::placeholder(value));
    if (field_->placeholderText() != placeholder) field_->setPlaceholderText(placeholder);
}

void HotkeyDraft::setWarning(const QString& text) {
    if (warning_->text() != text) warning_->setText(text);
    warningLine_->setVisible(!text.isEmpty());
}

int HotkeyDraft::previewWidth() const {
    return preview_->labels().empty() ? 0 : preview_->sizeHint().width();
}

void HotkeyDraft::setPreviewWidth(int width) {
    width = std::max(width, minimumPreviewWidth);
    if (previewColumn_->width() != width || previewColumn_->minimumWidth() != width) previewColumn_->setFixedWidth(width);
}

void HotkeyDraft::showPreview() {
    const std::string text = kit::str(field_->text());
    std::vector<std::string> caps = hotkeyKeycaps(text);
    if (caps.empty() && !text.empty()) caps.push_back(text);
    preview_->setLabels(std::move(caps));
    preview_->setVisible(!preview_->labels().empty());
    // Wider keycaps than the column holds widen it (the tab then widens every row's column).
    if (previewWidth() > previewColumn_->minimumWidth()) setPreviewWidth(previewWidth());
    if (onPreviewChanged) onPreviewChanged();
}

}  // namespace qb::ui
