// Summary row; see SummaryRow.h.
#include "ui/setup/SummaryRow.h"

#include <QHBoxLayout>
#include <QPainter>

#include "ui/kit/Look.h"
#include "ui/setup/ChordHint.h"
#include "ui/theme/StruckChord.h"
#include "ui/theme/ThemeWidgets.h"

namespace qb::ui {

// Lines up a title, a chord's key caps and a held note, and paints a rule for the row. It starts
// with no keys; setChord() fills them in, and takes both the strike and the note's visibility from
// whether heldNote is empty, so the two agree.
SummaryRow::SummaryRow(const QString& title, KeycapTint tint, QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 8, 14, 9);
    auto* label = new kit::Label(title, kit::font(kit::Style::body), look::ThemeColor::fg, this);
    // A fixed width starts the key caps at the same x in each row, however long the title.
    label->setFixedWidth(120);
    row->addWidget(label);
    keycaps_ = new KeycapRow({}, tint, KeycapSize::regular);
    keycaps_->setObjectName("keycaps");
    caps_ = new StruckChord(keycaps_, false, this);
    caps_->setStruck(false);
    row->addWidget(caps_);
    held_ = heldChordLine(this);
    row->addWidget(held_, 1);
    row->addStretch(0);
    // 45 in all: the top and bottom margins plus 28 for the content, so the row keeps its height
    // even before it has keys.
    setMinimumHeight(8 + 28 + 9);
}

void SummaryRow::setChord(const std::string& chord, const std::string& heldNote) {
    keycaps_->setLabels(keycapLabels(chord));
    caps_->setStruck(!heldNote.empty());
    held_->setText(kit::qs(heldNote));
    held_->setVisible(!heldNote.empty());
}

void SummaryRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    Card::paintRowRule(p, this);
}

}  // namespace qb::ui
