// Summary row; see SummaryRow.h.
#include "ui/setup/SummaryRow.h"

#include <QHBoxLayout>
#include <QPainter>

#include "ui/kit/Look.h"
#include "ui/setup/ChordHint.h"
#include "ui/theme/ThemeWidgets.h"

namespace qb::ui {

SummaryRow::SummaryRow(const QString& title, KeycapTint tint, QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 8, 14, 9);
    auto* label = new kit::Label(title, kit::font(kit::Style::body), look::ThemeColor::fg, this);
    label->setFixedWidth(120);
    row->addWidget(label);
    keycaps_ = new KeycapRow({}, tint, KeycapSize::regular, this);
    keycaps_->setObjectName("keycaps");
    row->addWidget(keycaps_);
    row->addStretch(1);
    setMinimumHeight(8 + 28 + 9);
}

void SummaryRow::setChord(const std::string& chord) { keycaps_->setLabels(keycapLabels(chord)); }

void SummaryRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    Card::paintRowRule(p, this);
}

}  // namespace qb::ui
