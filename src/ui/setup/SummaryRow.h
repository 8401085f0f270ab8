// A row of the done step's summary: a title, the chord's key caps (struck through, with a line
// that says so, when the desktop holds the chord), and a rule below.
#pragma once

#include <QWidget>

#include <string>

#include "ui/theme/Keycaps.h"


namespace qb::ui {

class StruckChord;
namespace kit {
class Label;
}

class SummaryRow : public QWidget {
public:
    SummaryRow(const QString& title, KeycapTint tint, QWidget* parent = nullptr);
    // `heldNote`: who holds the chord (AppModel::heldNote); empty when it is free.
    void setChord(const std::string& chord, const std::string& heldNote = {});
    KeycapRow* keycaps() const { return keycaps_; }
    // The held note ("Your desktop already uses this chord."), shown while the chord is held.
    kit::Label* heldLine() const { return held_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    KeycapRow* keycaps_;
    StruckChord* caps_;
    kit::Label* held_;
};

}  // namespace qb::ui
