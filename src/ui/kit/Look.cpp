// Palette, fonts and labels of the windows; see Look.h.
#include "ui/kit/Look.h"

#include <QPalette>
#include <QWidget>

#include "core/look/Palette.h"
#include "ui/chrome/ChromeLook.h"

namespace qb::ui::kit {

static_assert(static_cast<int>(Color::onAccent) == static_cast<int>(look::ThemeColor::onAccent) &&
              static_cast<int>(Color::win) == static_cast<int>(look::ThemeColor::win));

bool isDark(const QWidget* widget) { return appearanceOf(widget) == look::Appearance::dark; }

void setAppearance(QWidget* window, bool dark) {
    forceAppearance(window, dark ? look::Appearance::dark : look::Appearance::light);
    QPalette p = window->palette();
    const auto set = [&](QPalette::ColorRole role, Color c) { p.setColor(role, color(c, window)); };
    set(QPalette::Window, Color::win);
    set(QPalette::WindowText, Color::fg);
    set(QPalette::Base, Color::field);
    set(QPalette::AlternateBase, Color::bg2);
    set(QPalette::Text, Color::fg);
    set(QPalette::Button, Color::panel);
    set(QPalette::ButtonText, Color::fg);
    set(QPalette::Highlight, Color::blue);
    set(QPalette::HighlightedText, Color::onAccent);
    set(QPalette::Mid, Color::line);
    p.setColor(QPalette::PlaceholderText, color(Color::mute, window, 0.8));
    window->setPalette(p);
    window->update();
}

QColor color(Color role, const QWidget* widget, double alpha) {
    return ui::themeColor(static_cast<look::ThemeColor>(role), widget, alpha);
}

QColor rgb(int r, int g, int b, double alpha) {
    QColor c(r, g, b);
    c.setAlphaF(static_cast<float>(alpha));
    return c;
}

QFont font(double pixelSize, QFont::Weight weight) { return uiFont(pixelSize, weight); }

QFont mono(double pixelSize, QFont::Weight weight) { return monoFont(pixelSize, weight); }

namespace {
double pixels(Style style) {
    switch (style) {
        case Style::title2: return 18;
        case Style::headline: return 14;
        case Style::body: return 13;
        case Style::callout: return 12;
        case Style::caption: return 11;
        case Style::caption2: return 10;
    }
    return 13;
}
}  // namespace

QFont font(Style style, QFont::Weight weight) {
    if (style == Style::headline && weight == QFont::Normal) weight = QFont::DemiBold;
    return kit::font(pixels(style), weight);
}

QFont mono(Style style, QFont::Weight weight) { return mono(pixels(style), weight); }

QString qs(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

std::string str(const QString& text) { return text.toStdString(); }

Label::Label(const QString& text, const QFont& font, Color role, QWidget* parent) : QLabel(parent), role_(role) {
    setTextFormat(Qt::PlainText);
    setFont(font);
    setText(text);
}

void Label::setRole(Color role) {
    role_ = role;
    fixed_ = QColor();
    update();
}

void Label::setFixedColor(const QColor& color) {
    fixed_ = color;
    update();
}

void Label::setWrapping(bool wrap) {
    setWordWrap(wrap);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    if (wrap) setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void Label::paintEvent(QPaintEvent* event) {
    const QColor want = fixed_.isValid() ? fixed_ : color(role_, this);
    if (palette().color(QPalette::WindowText) != want) {
        QPalette p = palette();
        p.setColor(QPalette::WindowText, want);
        p.setColor(QPalette::Text, want);
        setPalette(p);
    }
    QLabel::paintEvent(event);
}

Label* caption(const QString& text) {
    auto* label = new Label(text, font(Style::caption), Color::mute);
    label->setWrapping(true);
    return label;
}

}  // namespace qb::ui::kit
