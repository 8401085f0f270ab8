// What the setup window, the new-web-app form and Settings draw with: the palette roles in light
// and dark, the text styles as pixel fonts, and plain-text labels that keep their colour role.
#pragma once

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QString>

#include <string_view>

class QWidget;

namespace qb::ui::kit {

// The theme's colours, in the theme's order (they convert one to one).
enum class Color { bg, bg2, panel, line, fg, mute, green, blue, violet, warn, err, win, field, chrome, onAccent };

// The theme's appearance of the widget: forced on it or an ancestor, else the app's.
bool isDark(const QWidget* widget);
// Forces light or dark on a window and everything in it (the screenshots of both looks).
void setAppearance(QWidget* window, bool dark);

QColor color(Color role, const QWidget* widget, double alpha = 1.0);
QColor rgb(int r, int g, int b, double alpha = 1.0);

// Text styles of the windows, in pixels at scale 1.
enum class Style { title2, headline, body, callout, caption, caption2 };
QFont font(double pixelSize, QFont::Weight weight = QFont::Normal);
QFont mono(double pixelSize, QFont::Weight weight = QFont::Normal);
QFont font(Style style, QFont::Weight weight = QFont::Normal);
QFont mono(Style style, QFont::Weight weight = QFont::Normal);

QString qs(std::string_view text);
std::string str(const QString& text);

// A label for any text, never read as markup, drawn in a palette role (or a fixed colour).
class Label : public QLabel {
public:
    Label(const QString& text, const QFont& font, Color role, QWidget* parent = nullptr);
    void setRole(Color role);
    void setFixedColor(const QColor& color);
    // Wraps onto more lines; its height follows its width.
    void setWrapping(bool wrap);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Color role_;
    QColor fixed_;
};

// A muted caption under a heading, wrapping onto more lines.
Label* caption(const QString& text);

}  // namespace qb::ui::kit
