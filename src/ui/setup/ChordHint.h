// A chord's key caps over a caption (the welcome card's hints).
#pragma once

#include <QWidget>

#include <string>

#include "ui/theme/Keycaps.h"


namespace qb::ui {

class ChordHint : public QWidget {
public:
    ChordHint(KeycapTint tint, const QString& caption, QWidget* parent = nullptr);
    void setChord(const std::string& chord);
    KeycapRow* keycaps() const { return keycaps_; }

private:
    KeycapRow* keycaps_;
};

// keycapLabels of the theme: the chord's caps, the text itself when it is no chord, nothing
// for the empty text.
std::vector<std::string> keycapLabels(const std::string& chord);

}  // namespace qb::ui
