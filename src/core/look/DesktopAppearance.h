// What a desktop says of its panels, dark or light, in its own settings: the freedesktop
// settings portal's colour scheme, KDE's Plasma style and colour scheme, the panel background of
// LXQt's theme, the GTK theme's dark variant (GNOME's settings, GTK's settings.ini) and the theme
// Xfce's settings name. The tray mark takes it where the app cannot see the panel. Each reader
// says nothing (nullopt) where its text makes no clear statement; the platform reads the files
// and runs the programs.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/look/Palette.h"

namespace qb::look::DesktopAppearance {

// Where the running desktop keeps what it says, from $XDG_CURRENT_DESKTOP (a colon-separated
// list, any case): KDE's files, LXQt's, Xfce's settings, or else GTK's.
enum class Desktop { kde, lxqt, xfce, gtk };
Desktop desktopOf(std::string_view currentDesktop);

// The side a panel of this colour is on: the one whose text colour stands out more from it.
Appearance ofBackground(Rgb colour);

// The portal's org.freedesktop.appearance color-scheme: 1 prefers dark, 2 light; 0 is no
// preference.
std::optional<Appearance> ofColorScheme(std::uint32_t value);

// plasmarc's Plasma style ([Theme] name) when it is a dark or a light one; the default style
// follows the colour scheme.
std::optional<Appearance> ofPlasmaStyle(std::string_view plasmarc);
// kdeglobals: the window colour of the colour scheme in force ([Colors:Window]
// BackgroundNormal, "r,g,b"), else the scheme's name ([General] ColorScheme: dark when it says
// so, light otherwise).
std::optional<Appearance> ofKdeGlobals(std::string_view kdeglobals);

// The theme lxqt.conf names ([General] theme); nullopt when none or one that is not a plain name.
std::optional<std::string> lxqtTheme(std::string_view lxqtConf);
// The background of the panel in a theme's lxqt-panel.qss (the rule for
// "LXQtPanel #BackgroundWidget"): its colours (#rgb, #rrggbb, rgb(), rgba(), the stops of a
// gradient) together; one mostly transparent, or drawn from the palette, says nothing.
std::optional<Appearance> ofLxqtPanelStyle(std::string_view qss);

// A GTK (or Xfce) theme's name: its dark variant says dark ("Adwaita-dark", "Arc-Dark"), a
// light one light ("Yaru-light"); any other name says nothing.
std::optional<Appearance> ofThemeName(std::string_view name);
// What `gsettings get org.gnome.desktop.interface` prints for color-scheme ("'prefer-dark'")
// and gtk-theme ("'Adwaita-dark'"): the colour scheme when it prefers one, else the theme.
std::optional<Appearance> ofGsettings(std::string_view colorScheme, std::string_view gtkTheme);
// GTK's settings.ini ([Settings]): gtk-application-prefer-dark-theme, else gtk-theme-name.
std::optional<Appearance> ofGtkSettings(std::string_view settingsIni);

// The value of `key` in `group` of an INI-style file ("[group]", "key=value", blanks around
// "=" allowed, "#" and ";" comments); the first one when it is given twice.
std::optional<std::string> iniValue(std::string_view text, std::string_view group, std::string_view key);

}  // namespace qb::look::DesktopAppearance
