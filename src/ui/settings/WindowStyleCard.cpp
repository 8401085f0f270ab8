// Window style card; see WindowStyleCard.h.
#include "ui/settings/WindowStyleCard.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "ui/kit/Look.h"
#include "ui/settings/WindowStyleSketch.h"

namespace qb::ui {

using look::ThemeColor;

// The radio mark: a filled ring when selected, an empty circle otherwise.
class WindowStyleCard::Mark : public QWidget {
public:
    explicit Mark(QWidget* parent) : QWidget(parent) { setFixedSize(14, 14); }
    bool on = false;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor c = themeColor(on ? ThemeColor::green : ThemeColor::mute, this);
        p.setPen(QPen(c, 1.3));
        p.setBrush(Qt::NoBrush);
        // The 1.3 wide pen reaches 0.65 beyond this circle, which still fits the 14 by 14 widget.
        // The 7 wide dot below shares its centre at (7, 7).
        p.drawEllipse(QRectF(1, 1, 12, 12));
        if (on) {
            p.setPen(Qt::NoPen);
            p.setBrush(c);
            p.drawEllipse(QRectF(3.5, 3.5, 7, 7));
        }
    }
};

// A checkable button whose face is made of child widgets over a painted panel. The checked state
// drives the outline, while the radio mark holds its own copy in on; setSelected() sets both. A
// click by itself toggles just the checked state, so the owner must call setSelected() afterwards
// to bring the two together.
WindowStyleCard::WindowStyleCard(bool slim, const QString& title, const QString& detail, QWidget* parent)
    : QAbstractButton(parent) {
    setCheckable(true);
    // paintEvent() does not draw the button's text; the visible title is the label made below.
    setText(title);
    setAccessibleName(title);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(8);
    auto* sketch = new WindowStyleSketch(slim, this);
    sketch->setAttribute(Qt::WA_TransparentForMouseEvents);
    column->addWidget(sketch);
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    mark_ = new Mark(this);
    row->addWidget(mark_);
    auto* name = new kit::Label(title, kit::font(kit::Style::body, QFont::DemiBold), ThemeColor::fg, this);
    row->addWidget(name, 1);
    column->addLayout(row);
    column->addWidget(new kit::Label(detail, kit::font(kit::Style::caption), ThemeColor::mute, this));
    // Must come after all children are created, since it covers those that exist now. Mouse events
    // then pass through to the card, so a press anywhere on it counts as a press of the button.
    for (QWidget* child : findChildren<QWidget*>()) child->setAttribute(Qt::WA_TransparentForMouseEvents);
}

// The vertical size policy is Fixed, so the height given here becomes the card's height in a
// layout.
QSize WindowStyleCard::sizeHint() const { return layout()->sizeHint(); }

void WindowStyleCard::setSelected(bool selected) {
    setChecked(selected);
    mark_->on = selected;
    mark_->update();
    update();
}

void WindowStyleCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool on = isChecked();
    // The inset is half of the 1.5 wide selected outline, which keeps the whole stroke inside the
    // widget. The unselected outline uses the same box, so the shape does not shift.
    const QRectF box = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
    QPainterPath path;
    path.addRoundedRect(box, 12, 12);
    p.fillPath(path, themeColor(ThemeColor::panel, this));
    if (isDown()) p.fillPath(path, themeColor(ThemeColor::fg, this, 0.05));
    p.setPen(on ? QPen(themeColor(ThemeColor::green, this), 1.5) : QPen(themeColor(ThemeColor::line, this), 1));
    p.drawPath(path);
    if (hasFocus()) {
        p.setPen(QPen(themeColor(ThemeColor::blue, this, 0.5), 2));
        // Two pixels further in, with the radius cut from 12 to 10, so the focus ring runs
        // parallel to the outline.
        p.drawRoundedRect(box.adjusted(2, 2, -2, -2), 10, 10);
    }
}

}  // namespace qb::ui
