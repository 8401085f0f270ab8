// What the setup window, the new-web-app form and Settings draw with beyond the theme: the
// text styles as pixel fonts, plain-text labels that keep their theme colour, and forcing a
// window's appearance together with its Qt palette. Colours and pixel fonts are the theme's
// (ui/chrome/ChromeLook.h).
#pragma once

#include <QFont>
#include <QLabel>
#include <QString>

#include <string>
#include <string_view>

#include "core/look/Palette.h"
#include "ui/chrome/ChromeLook.h"

class QVBoxLayout;
class QWidget;

namespace qb::ui::kit {

// Forces light or dark on a window and everything in it, its Qt palette included (the
// screenshots of both looks).
void setAppearance(QWidget* window, bool dark);

// Text styles of the windows, in pixels at scale 1.
enum class Style { title2, headline, body, callout, caption, caption2 };
QFont font(Style style, QFont::Weight weight = QFont::Normal);
QFont mono(Style style, QFont::Weight weight = QFont::Normal);

QString qs(std::string_view text);
std::string str(const QString& text);

// A label for any text, never read as markup, drawn in a theme colour of its appearance.
class Label : public QLabel {
public:
    Label(const QString& text, const QFont& font, look::ThemeColor role, QWidget* parent = nullptr);
    void setRole(look::ThemeColor role);
    // Wraps onto more lines; its height follows its width.
    void setWrapping(bool wrap);
    // Layouts ask with the width they have, but a label kept narrower (a fixed width, a maximum
    // width) draws its lines at its own width: its height is that of those lines.
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    look::ThemeColor role_;
};

// A muted caption under a heading, wrapping onto more lines.
Label* caption(const QString& text);

// A field's title: the caption style, semibold and muted ("Command", "Terminal").
Label* fieldTitle(const QString& text);
// A field with its title above it.
QVBoxLayout* labelled(const QString& title, QWidget* field);

}  // namespace qb::ui::kit
