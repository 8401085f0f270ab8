// Text field; see TextField.h.
#include "ui/kit/TextField.h"

#include <QPainter>
#include <QPainterPath>

#include "ui/kit/Look.h"

namespace qb::ui::kit {

using look::ThemeColor;

TextField::TextField(const QString& placeholder, bool monospaced, QWidget* parent) : QLineEdit(parent) {
    setPlaceholderText(placeholder);
    setFont(monospaced ? mono(Style::body) : kit::font(Style::body));
    // paintEvent() draws the border itself, and the margins below keep the text clear of it.
    setFrame(false);
    setTextMargins(7, 3, 7, 3);
    setAttribute(Qt::WA_MacShowFocusRect, false);
}

// This name hides QWidget::show(), so making a TextField visible through its own type needs
// setVisible(true) or the qualified call.
void TextField::show(const QString& text) {
    if (this->text() != text) setText(text);
}

QSize TextField::sizeHint() const {
    QSize size = QLineEdit::sizeHint();
    size.setHeight(std::max(size.height(), 28));
    return size;
}

void TextField::paintEvent(QPaintEvent* event) {
    {
        // The block ends this painter before QLineEdit::paintEvent() opens its own, as a widget
        // can have only one active painter at a time.
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        // The half-pixel inset centres a 1 px line on whole pixels and keeps it inside the widget.
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
        p.fillPath(path, themeColor(ThemeColor::field, this));
        const bool focused = hasFocus();
        p.setPen(QPen(focused ? themeColor(ThemeColor::blue, this, 0.8) : themeColor(ThemeColor::line, this), focused ? 1.5 : 1));
        p.drawPath(path);
    }
    QPalette pal = palette();
    const QColor fg = themeColor(ThemeColor::fg, this);
    const QColor hint = themeColor(ThemeColor::mute, this, 0.85);
    // Setting a palette asks for another paint, so it happens only when one of these colours
    // differs, as after a theme change. The transparent base keeps QLineEdit from filling over the
    // field drawn above.
    if (pal.color(QPalette::Text) != fg || pal.color(QPalette::PlaceholderText) != hint ||
        pal.color(QPalette::Base) != QColor(Qt::transparent)) {
        pal.setColor(QPalette::Base, Qt::transparent);
        pal.setColor(QPalette::Text, fg);
        pal.setColor(QPalette::PlaceholderText, hint);
        pal.setColor(QPalette::Highlight, themeColor(ThemeColor::blue, this, 0.35));
        pal.setColor(QPalette::HighlightedText, fg);
        setPalette(pal);
    }
    QLineEdit::paintEvent(event);
}

}  // namespace qb::ui::kit
