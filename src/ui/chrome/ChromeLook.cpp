/*
 * Settles which appearance applies and turns palette entries into Qt colours for it. A colour
 * asked for a widget goes through appearanceOf(), which climbs the parents for a forced appearance
 * and falls back to appAppearance(). Two ports set from outside, and not owned here, can supply
 * the app-wide appearance and the double-click preference. The fonts and the text clean-up depend
 * on neither.
 */
#include "ui/chrome/ChromeLook.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QPalette>
#include <QVariant>
#include <QWidget>

namespace qb::ui {
namespace {

const AppearancePort* appearancePort = nullptr;
const TitlebarPreferencePort* titlebarPort = nullptr;
// The dynamic property that holds a forced appearance on the widget itself: 1 for dark, 0 for
// light, absent when nothing is forced.
constexpr const char* forcedProperty = "qbAppearance";

}  // namespace

void setAppearancePort(const AppearancePort* port) { appearancePort = port; }

look::Appearance appAppearance() {
    if (appearancePort) return appearancePort->appearance();
    // Without an application object there is no palette to ask.
    if (!qGuiApp) return look::Appearance::light;
    const QColor window = QGuiApplication::palette().color(QPalette::Window);
    // Lightness runs from 0 to 255, so a window grey of 50 reads as dark and one of 240 as light.
    return window.lightness() < 128 ? look::Appearance::dark : look::Appearance::light;
}

look::Appearance appearanceOf(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        const QVariant forced = w->property(forcedProperty);
        // Validity is tested rather than the value, because a stored 0 is a forced light and must
        // end the search too.
        if (forced.isValid()) return forced.toInt() == 1 ? look::Appearance::dark : look::Appearance::light;
    }
    return appAppearance();
}

void forceAppearance(QWidget* widget, look::Appearance appearance) {
    widget->setProperty(forcedProperty, appearance == look::Appearance::dark ? 1 : 0);
    widget->update();
}

void clearForcedAppearance(QWidget* widget) {
    // Setting an invalid QVariant removes a dynamic property, so the search goes on to the
    // ancestors again.
    widget->setProperty(forcedProperty, QVariant());
    widget->update();
}

void setTitlebarPreferencePort(const TitlebarPreferencePort* port) { titlebarPort = port; }

std::optional<std::string> storedDoubleClickAction() {
    if (!titlebarPort) return std::nullopt;
    return titlebarPort->storedDoubleClickAction();
}

QColor qcolor(look::Rgb rgb, double alpha) {
    QColor c(rgb.r, rgb.g, rgb.b);
    c.setAlphaF(static_cast<float>(alpha));
    return c;
}

QColor chromeColor(look::ChromeColor color, const QWidget* widget, double alpha) {
    return qcolor(look::chromeColor(color, appearanceOf(widget)), alpha);
}

QColor themeColor(look::ThemeColor color, const QWidget* widget, double alpha) {
    return qcolor(look::themeColor(color, appearanceOf(widget)), alpha);
}

QColor themeColor(look::ThemeColor color, look::Appearance appearance, double alpha) {
    return qcolor(look::themeColor(color, appearance), alpha);
}

QFont uiFont(double pixelSize, QFont::Weight weight) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    // Qt takes whole pixel sizes: 12.5 becomes 13 and 12.4 becomes 12.
    font.setPixelSize(static_cast<int>(pixelSize + 0.5));
    font.setWeight(weight);
    return font;
}

QFont monoFont(double pixelSize, QFont::Weight weight) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(static_cast<int>(pixelSize + 0.5));
    font.setWeight(weight);
    return font;
}

QString oneLine(std::string_view text) {
    // The length is passed along because a string_view need not end in a null character.
    return oneLine(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

QString oneLine(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const auto u = c.unicode();
        // This test has to come before the one for control characters, which would drop tabs and
        // newlines and join the words around them. Each character is replaced on its own, so a
        // carriage return with a newline leaves two spaces.
        if (u == '\n' || u == '\r' || u == '\t' || u == 0x0B || u == 0x0C || u == 0x85 || u == 0x2028 || u == 0x2029) {
            out.append(QLatin1Char(' '));
        } else if (u < 0x20 || u == 0x7F) {
            continue;
        } else {
            out.append(c);
        }
    }
    return out;
}

}  // namespace qb::ui
