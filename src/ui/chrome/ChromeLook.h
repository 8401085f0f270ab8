// What the chrome and the theme draw with on this desktop: the appearance in force (light or
// dark, per window or app-wide), the palettes as Qt colours, the fonts in pixel sizes, the
// desktop's title-bar double-click preference, and text made safe for one drawn line.
#pragma once

#include <QColor>
#include <QFont>
#include <QString>

#include <optional>
#include <string>
#include <string_view>

#include "core/look/Palette.h"

class QWidget;

namespace qb::ui {

// The app-wide appearance. The default follows the Qt palette: a dark window colour means dark.
class AppearancePort {
public:
    virtual ~AppearancePort() = default;
    virtual look::Appearance appearance() const = 0;
};
// nullptr restores the default. The port must outlive its use.
void setAppearancePort(const AppearancePort* port);
look::Appearance appAppearance();

// A widget's appearance: the nearest one forced on it or an ancestor, else the app's.
look::Appearance appearanceOf(const QWidget* widget);
// Forces an appearance on a widget and everything inside it (the overlay is always dark).
void forceAppearance(QWidget* widget, look::Appearance appearance);
void clearForcedAppearance(QWidget* widget);

// The desktop's stored title-bar double-click preference ("Minimize", "None", ...), read anew
// on every double click. The default stores nothing, which reads as zoom.
class TitlebarPreferencePort {
public:
    virtual ~TitlebarPreferencePort() = default;
    virtual std::optional<std::string> storedDoubleClickAction() const = 0;
};
void setTitlebarPreferencePort(const TitlebarPreferencePort* port);
std::optional<std::string> storedDoubleClickAction();

QColor qcolor(look::Rgb rgb, double alpha = 1.0);
QColor chromeColor(look::ChromeColor color, const QWidget* widget, double alpha = 1.0);
QColor themeColor(look::ThemeColor color, const QWidget* widget, double alpha = 1.0);
QColor themeColor(look::ThemeColor color, look::Appearance appearance, double alpha = 1.0);

// The system font at a pixel size and weight; the monospaced design is the fixed system font.
QFont uiFont(double pixelSize, QFont::Weight weight = QFont::Normal);
QFont monoFont(double pixelSize, QFont::Weight weight = QFont::Normal);

// Outside text for one drawn line: line and paragraph breaks and tabs become spaces, other
// control characters go. Drawn as plain text, never as markup.
QString oneLine(std::string_view text);
QString oneLine(const QString& text);

}  // namespace qb::ui
