// Chord hint; see ChordHint.h.
#include "ui/setup/ChordHint.h"

#include <QVBoxLayout>

#include "core/hotkey/HotkeyKeycaps.h"
#include "ui/kit/Look.h"
#include "ui/theme/StruckChord.h"

namespace qb::ui {

// Shows a chord as key caps, with a caption and a warning line for a chord that is already held.
// setChord drives it: keycapLabels turns the chord into caps, and the held note alone decides the
// strike-through and whether the line shows. The line from heldChordLine starts hidden, as there
// is no note yet.
std::vector<std::string> keycapLabels(const std::string& chord) {
    std::vector<std::string> caps = hotkeyKeycaps(chord);
    if (caps.empty() && !chord.empty()) caps.push_back(chord);
    return caps;
}

kit::Label* heldChordLine(QWidget* parent) {
    auto* line = new kit::Label({}, kit::font(kit::Style::caption2), look::ThemeColor::warn, parent);
    line->setObjectName("held");
    line->setWrapping(true);
    line->hide();
    return line;
}

ChordHint::ChordHint(KeycapTint tint, const QString& caption, QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    keycaps_ = new KeycapRow({}, tint, KeycapSize::regular);
    keycaps_->setObjectName("keycaps");
    caps_ = new StruckChord(keycaps_, false, this);
    caps_->setStruck(false);
    column->addWidget(caps_, 0, Qt::AlignLeft);
    auto* label = new kit::Label(caption, kit::font(kit::Style::caption), look::ThemeColor::mute, this);
    label->setObjectName("caption");
    label->setWrapping(true);
    column->addWidget(label);
    held_ = heldChordLine(this);
    column->addWidget(held_);
    // Takes up spare height, so the content stays at the top when the hint is stretched.
    column->addStretch(1);
}

void ChordHint::setChord(const std::string& chord, const std::string& heldNote) {
    keycaps_->setLabels(keycapLabels(chord));
    // An empty chord keeps the row's height so the captions stay aligned.
    keycaps_->setMinimumHeight(28);
    caps_->setStruck(!heldNote.empty());
    // The text is set even when the note is empty, so a chord that becomes free leaves no old note
    // behind.
    held_->setText(kit::qs(heldNote));
    held_->setVisible(!heldNote.empty());
}

}  // namespace qb::ui
