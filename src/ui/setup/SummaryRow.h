// A row of the done step's summary: a title, the chord's key caps, and a rule below.
#pragma once

#include <QWidget>

#include <string>

#include "ui/theme/Keycaps.h"


namespace qb::ui {

class SummaryRow : public QWidget {
public:
    SummaryRow(const QString& title, KeycapTint tint, QWidget* parent = nullptr);
    void setChord(const std::string& chord);
    KeycapRow* keycaps() const { return keycaps_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    KeycapRow* keycaps_;
};

}  // namespace qb::ui
