// Chord hint; see ChordHint.h.
#include "ui/setup/ChordHint.h"

#include <QVBoxLayout>

#include "core/hotkey/HotkeyKeycaps.h"
#include "ui/kit/Look.h"

namespace qb::ui {

std::vector<std::string> keycapLabels(const std::string& chord) {
    std::vector<std::string> caps = hotkeyKeycaps(chord);
    if (caps.empty() && !chord.empty()) caps.push_back(chord);
    return caps;
}

ChordHint::ChordHint(KeycapTint tint, const QString& caption, QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    keycaps_ = new KeycapRow({}, tint, KeycapSize::regular, this);
    keycaps_->setObjectName("keycaps");
    column->addWidget(keycaps_);
    auto* label = new kit::Label(caption, kit::font(kit::Style::caption), look::ThemeColor::mute, this);
    label->setWrapping(true);
    column->addWidget(label);
    column->addStretch(1);
}

void ChordHint::setChord(const std::string& chord) {
    keycaps_->setLabels(keycapLabels(chord));
    // An empty chord keeps the row's height so the captions stay aligned.
    keycaps_->setMinimumHeight(28);
}

}  // namespace qb::ui
