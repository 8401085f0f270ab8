// Text styles, labels and forced appearance of the windows; see Look.h.
#include "ui/kit/Look.h"

#include <QPalette>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>

namespace qb::ui::kit {

using look::ThemeColor;

// Supplies the forms with text styles, string conversion, themed labels and a forced light or dark
// look. setAppearance first fixes the window's appearance and then fills its palette with colours
// looked up for that window, so the order matters. Labels don't store a colour but a role, which
// they resolve each time they paint, and the small builders at the end combine labels and styles
// into captions and titled fields.
void setAppearance(QWidget* window, bool dark) {
    forceAppearance(window, dark ? look::Appearance::dark : look::Appearance::light);
    QPalette p = window->palette();
    const auto set = [&](QPalette::ColorRole role, ThemeColor c) { p.setColor(role, themeColor(c, window)); };
    set(QPalette::Window, ThemeColor::win);
    set(QPalette::WindowText, ThemeColor::fg);
    set(QPalette::Base, ThemeColor::field);
    set(QPalette::AlternateBase, ThemeColor::bg2);
    set(QPalette::Text, ThemeColor::fg);
    set(QPalette::Button, ThemeColor::panel);
    set(QPalette::ButtonText, ThemeColor::fg);
    set(QPalette::Highlight, ThemeColor::blue);
    set(QPalette::HighlightedText, ThemeColor::onAccent);
    set(QPalette::Mid, ThemeColor::line);
    p.setColor(QPalette::PlaceholderText, themeColor(ThemeColor::mute, window, 0.8));
    window->setPalette(p);
    window->update();
}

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
    // Reached just for a value outside the enum; it falls back to the body size.
    return 13;
}
}  // namespace

QFont font(Style style, QFont::Weight weight) {
    // Headlines are semibold by default. An explicit Normal can't be told from the default
    // argument, so it is raised as well.
    if (style == Style::headline && weight == QFont::Normal) weight = QFont::DemiBold;
    return uiFont(pixels(style), weight);
}

QFont mono(Style style, QFont::Weight weight) { return monoFont(pixels(style), weight); }

// Passes the length along because a string_view need not end in a null character.
QString qs(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

std::string str(const QString& text) { return text.toStdString(); }

Label::Label(const QString& text, const QFont& font, ThemeColor role, QWidget* parent) : QLabel(parent), role_(role) {
    // Without this QLabel guesses the format, and text such as "<b>x</b>" would be shown as
    // markup.
    setTextFormat(Qt::PlainText);
    setFont(font);
    setText(text);
}

void Label::setRole(ThemeColor role) {
    role_ = role;
    // Only a repaint is needed; paintEvent puts the new role's colour into the palette.
    update();
}

void Label::setWrapping(bool wrap) {
    setWordWrap(wrap);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Its height follows its width: the layouts then give it the height of its lines, not the
    // larger one its unwrapped size hint asks for.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(wrap);
    setSizePolicy(policy);
}

// A label with a maximum width of 200 that is asked about 500 answers for 200, where its text
// takes more lines.
int Label::heightForWidth(int width) const { return QLabel::heightForWidth(std::min(width, maximumWidth())); }

void Label::paintEvent(QPaintEvent* event) {
    const QColor want = themeColor(role_, this);
    // Resolving the colour at paint time lets the label follow an appearance change with no
    // notice. The comparison is needed because setPalette schedules another paint: without it,
    // painting would never settle.
    if (palette().color(QPalette::WindowText) != want) {
        QPalette p = palette();
        p.setColor(QPalette::WindowText, want);
        p.setColor(QPalette::Text, want);
        setPalette(p);
    }
    QLabel::paintEvent(event);
}

// The label has no parent yet; the caller owns it until a layout or parent takes it.
Label* caption(const QString& text) {
    auto* label = new Label(text, font(Style::caption), ThemeColor::mute);
    label->setWrapping(true);
    return label;
}

Label* fieldTitle(const QString& text) { return new Label(text, font(Style::caption, QFont::DemiBold), ThemeColor::mute); }

// The column comes back without a parent, and its widgets get one once it is part of a widget's
// layout.
QVBoxLayout* labelled(const QString& title, QWidget* field) {
    auto* column = new QVBoxLayout;
    column->setSpacing(6);
    column->addWidget(fieldTitle(title));
    column->addWidget(field);
    return column;
}

}  // namespace qb::ui::kit
