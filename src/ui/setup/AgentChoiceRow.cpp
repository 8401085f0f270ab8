// Agent choice row; see AgentChoiceRow.h.
#include "ui/setup/AgentChoiceRow.h"

#include <QHBoxLayout>
#include <QPainter>

#include "ui/kit/Look.h"

namespace qb::ui {

using look::ThemeColor;

// Draws one selectable row: a radio mark, a title and, for a found command, its location. The row
// keeps the selected state and setSelected copies it into the mark, which only paints it. The
// button itself paints just the pressed tint and the focus ring, beneath its child widgets.
class AgentChoiceRow::Radio : public QWidget {
public:
    explicit Radio(QWidget* parent) : QWidget(parent) { setFixedSize(16, 16); }
    bool on = false;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor c = themeColor(ThemeColor::green, this);
        p.setPen(QPen(c, 1.4));
        p.setBrush(Qt::NoBrush);
        // With the 1.4 pen the ring spans 0.8 to 15.2, so it fits the 16-pixel widget unclipped.
        p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
        if (on) {
            p.setPen(Qt::NoPen);
            p.setBrush(c);
            p.drawEllipse(QRectF(4.5, 4.5, 7, 7));
        }
    }
};

AgentChoiceRow::AgentChoiceRow(const QString& title, const QString& found, QWidget* parent)
    : QAbstractButton(parent) {
    setText(title);
    setAccessibleName(title);
    setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 12, 8);
    radio_ = new Radio(this);
    row->addWidget(radio_);
    const bool custom = found.isEmpty();
    row->addWidget(new kit::Label(title, custom ? kit::font(kit::Style::body) : kit::mono(kit::Style::body),
                                  ThemeColor::fg, this));
    row->addStretch(1);
    if (!custom) {
        auto* where = new kit::Label(found, kit::mono(kit::Style::caption2), ThemeColor::green, this);
        where->setObjectName("found");
        row->addWidget(where);
    }
    // Presses on the mark or the labels must reach the button itself. This runs last because it
    // covers only the children that exist by now.
    for (QWidget* child : findChildren<QWidget*>()) child->setAttribute(Qt::WA_TransparentForMouseEvents);
}

QSize AgentChoiceRow::sizeHint() const { return layout()->sizeHint(); }

void AgentChoiceRow::setSelected(bool selected) {
    selected_ = selected;
    radio_->on = selected;
    radio_->update();
}

void AgentChoiceRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (isDown()) p.fillRect(rect(), themeColor(ThemeColor::fg, this, 0.05));
    if (hasFocus()) {
        p.setPen(QPen(themeColor(ThemeColor::blue, this, 0.5), 2));
        // The 2-pixel pen is centred on the rectangle, so the 1-pixel inset keeps the whole ring
        // inside the row.
        p.drawRect(rect().adjusted(1, 1, -1, -1));
    }
}

}  // namespace qb::ui
