// Status line; see StatusLine.h.
#include "ui/kit/StatusLine.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "ui/kit/Look.h"

namespace qb::ui::kit {
namespace {
// Shows a message with an optional detail on a box tinted by its kind. set() stores the kind and
// fills the two labels, and paintEvent then derives the box, outline and dot from that one kind.
// The labels are child widgets that draw themselves, so the dot's place is worked out from the
// text label's geometry.
Color role(StatusLine::Kind kind) {
    switch (kind) {
        case StatusLine::Kind::ok: return Color::green;
        case StatusLine::Kind::err: return Color::err;
        case StatusLine::Kind::warn: return Color::warn;
    }
    return Color::green;
}
}  // namespace

StatusLine::StatusLine(QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    // The left margin reserves room for the painted dot: 10 px inset, 8 px dot and 8 px gap, 26 in
    // all. The dot's rectangle in paintEvent relies on the same numbers.
    row->setContentsMargins(10 + 8 + 8, 10, 10, 10);
    row->setSpacing(0);
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    text_ = new Label({}, kit::font(Style::body), Color::fg, this);
    text_->setWrapping(true);
    text_->setObjectName("statusText");
    detail_ = new Label({}, kit::font(Style::caption), Color::mute, this);
    detail_->setWrapping(true);
    detail_->setObjectName("statusDetail");
    detail_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(text_);
    column->addWidget(detail_);
    row->addLayout(column, 1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    // Hidden until set() brings a detail, so an empty caption takes no height or spacing.
    detail_->hide();
}

void StatusLine::set(Kind kind, const std::string& text, const std::string& detail) {
    kind_ = kind;
    // Equal text is left alone, which spares a new layout when the same status is set again.
    if (text_->text() != qs(text)) text_->setText(qs(text));
    if (detail_->text() != qs(detail)) detail_->setText(qs(detail));
    detail_->setVisible(!detail.empty());
    setAccessibleName(qs(text));
    update();
}

QString StatusLine::text() const { return text_->text(); }
QString StatusLine::detail() const { return detail_->isVisible() ? detail_->text() : QString(); }

void StatusLine::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(box, 9, 9);
    p.fillPath(path, color(role(kind_), this, 0.10));
    p.setPen(QPen(color(role(kind_), this, 0.45), 1));
    p.drawPath(path);
    p.setPen(Qt::NoPen);
    p.setBrush(color(role(kind_), this));
    const double lineTop = text_->geometry().top();
    // Centres the dot on the first line even when the text wraps, as the metrics give the height
    // of one line. With a top of 10 and a line height of 16, the dot starts at 14.
    const double dotTop = lineTop + (text_->fontMetrics().height() - 8) / 2.0;
    p.drawEllipse(QRectF(10, dotTop, 8, 8));
}

}  // namespace qb::ui::kit
