// A chord's key caps over a caption (the welcome card's hints); a chord the desktop (or another
// Quillbay) holds is struck through, with a line that says so.
#pragma once

#include <QWidget>

#include <string>

#include "ui/theme/Keycaps.h"


namespace qb::ui {

class StruckChord;
namespace kit {
class Label;
}

class ChordHint : public QWidget {
public:
    ChordHint(KeycapTint tint, const QString& caption, QWidget* parent = nullptr);
    // `heldNote`: who holds the chord (AppModel::heldNote); empty when it is free.
    void setChord(const std::string& chord, const std::string& heldNote = {});
    KeycapRow* keycaps() const { return keycaps_; }
    // The held note ("Your desktop already uses this chord."), shown while the chord is held.
    kit::Label* heldLine() const { return held_; }

private:
    KeycapRow* keycaps_;
    StruckChord* caps_;
    kit::Label* held_;
};

// keycapLabels of the theme: the chord's caps, the text itself when it is no chord, nothing
// for the empty text.
std::vector<std::string> keycapLabels(const std::string& chord);

// The hidden warning line (object name "held") that the setup steps show under or beside a held
// chord, saying who holds it.
kit::Label* heldChordLine(QWidget* parent);

}  // namespace qb::ui
