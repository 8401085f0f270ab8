// What desktops say of their panels, read from their own settings' texts: each source's clear
// statements, and the texts that say nothing.
#include "core/look/DesktopAppearance.h"

#include <gtest/gtest.h>

namespace qb::look::DesktopAppearance {
namespace {

// Feeds the texts of desktop settings straight to their readers, so no desktop, settings file or
// process is needed. Each reader returns an optional appearance, in which an empty result means
// that the text makes no clear statement; that is kept apart from light, so another source can
// still be asked. LXQt takes two readers, one for the theme's name in the configuration and one
// for the panel rule in a theme's style sheet. The three constants carry the optional type, so the
// tables can hold them beside one another and compare them directly with the results.
constexpr std::optional<Appearance> dark = Appearance::dark;
constexpr std::optional<Appearance> light = Appearance::light;
constexpr std::optional<Appearance> nothing = std::nullopt;

TEST(DesktopAppearanceTest, TheDesktopByItsNameInXdgCurrentDesktop) {
    // The value is a list separated by colons, and an entry has to match as a whole: lxqt is found
    // in second place and in lower case, while KDEX is not KDE. A value that names none of the
    // known desktops, or is empty, falls back to gtk.
    const std::pair<const char*, Desktop> cases[] = {
        {"KDE", Desktop::kde},   {"LXQt", Desktop::lxqt},         {"XFCE", Desktop::xfce},
        {"ubuntu:GNOME", Desktop::gtk}, {"X-Generic:lxqt", Desktop::lxqt}, {"", Desktop::gtk},
        {"KDEX", Desktop::gtk},
    };
    for (const auto& [name, desktop] : cases) EXPECT_EQ(desktopOf(name), desktop) << name;
}

// LXQt's themes as they come: the panel's rule in lxqt-panel.qss.
TEST(DesktopAppearanceTest, AnLxqtThemeByItsPanelsBackground) {
    struct Case {
        const char* theme;
        const char* qss;
        std::optional<Appearance> says;
    };
    // A gradient is judged by its stops, so the light theme stays light although it runs down to
    // #c0c0c0. Opacity decides whether a colour counts at all: black at 50% still says dark, but
    // white at 20% says nothing, as what lies behind it shows through. A palette reference holds
    // no colour to judge. In the last row the white text colour must not be taken for the
    // background, and the two spaces in the selector must not hide the rule.
    const Case cases[] = {
        {"ambiance", "LXQtPanel #BackgroundWidget {\n    background-color: qlineargradient(x1:0, y1:0, x2:0, y2:1, "
                     "stop:0 #515048, stop:1 #3C3B37);\n}\n",
         dark},
        {"light", "LXQtPanel #BackgroundWidget {\n    background-color: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #EFEFEF, "
                  "stop:0.25 #e9e9e9, stop:0.5 #dfdfdf, stop:0.75 #d7d7d7, stop:1 #c0c0c0);\n}\n",
         light},
        {"Arch-Colors", "LXQtPanel #BackgroundWidget {\n    background: #041b27;\n}", dark},
        {"KDE-Plasma", "LXQtPanel #BackgroundWidget {\n    background: rgba(240, 240, 240, 100%);\n}", light},
        {"dark: half-transparent black", "LXQtPanel #BackgroundWidget {\n    background: rgba(0, 0, 0, 50%);\n}", dark},
        {"kvantum", "LXQtPanel #BackgroundWidget {\n border: none;\n background-color: qlineargradient(x1:0, y1:0, x2:0, y2:1, "
                    "stop:0 rgba(80, 80, 80, 80%), stop:0.11 rgba(60, 60, 60, 80%), stop:1 rgba(0, 0, 0, 72%));\n}",
         dark},
        {"a short colour", "LXQtPanel #BackgroundWidget { background-color: #fff; }", light},
        {"system: the palette's", "LXQtPanel #BackgroundWidget {\n    background: palette(window);\n}", nothing},
        {"mostly see-through", "LXQtPanel #BackgroundWidget { background: rgba(255, 255, 255, 20%); }", nothing},
        {"no panel rule", "LXQtPanel #TaskBar { background: #000000; }", nothing},
        // Another position's rule, a comment and a selector list: the panel's own rule counts.
        {"its own rule", "LXQtPanel[position=\"Bottom\"] #BackgroundWidget { background: #ffffff; }\n"
                         "/* LXQtPanel #BackgroundWidget { background: #ffffff; } */\n"
                         "QToolTip, LXQtPanel  #BackgroundWidget {\n  color: #ffffff;\n  background-color: #202020;\n}",
         dark},
    };
    for (const Case& c : cases) EXPECT_EQ(ofLxqtPanelStyle(c.qss), c.says) << c.theme;
}

TEST(DesktopAppearanceTest, TheThemeLxqtConfNames) {
    // The key is found although another one stands before it in the group.
    EXPECT_EQ(lxqtTheme("[General]\n__userfile__=true\ntheme=ambiance\n"), std::optional<std::string>("ambiance"));
    EXPECT_EQ(lxqtTheme("[Qt]\ntheme=light\n"), std::nullopt);  // another group's key
    // A value with path steps in it is not accepted as a theme's name, and neither is an empty
    // one.
    EXPECT_EQ(lxqtTheme("[General]\ntheme=../../etc\n"), std::nullopt);
    EXPECT_EQ(lxqtTheme("[General]\ntheme=\n"), std::nullopt);
}

TEST(DesktopAppearanceTest, KdeByItsPlasmaStyleItsWindowColourOrItsSchemesName) {
    // The window colour comes before the scheme's name: 32,35,38 makes the first row dark although
    // BreezeClassic does not say so. Without a colour the name decides, and one that does not say
    // dark, such as Oxygen, counts as light. With neither key there is no answer.
    const std::pair<const char*, std::optional<Appearance>> globals[] = {
        {"[Colors:Window]\nBackgroundNormal=32,35,38\n\n[General]\nColorScheme=BreezeClassic\n", dark},
        {"[Colors:Window]\nBackgroundNormal=239,240,241\n", light},
        {"[General]\nColorScheme=BreezeDark\n", dark},
        {"[General]\nColorScheme=BreezeLight\n", light},
        {"[General]\nColorScheme=Oxygen\n", light},
        {"[General]\nwidgetStyle=Breeze\n", nothing},
        {"", nothing},
    };
    for (const auto& [text, says] : globals) EXPECT_EQ(ofKdeGlobals(text), says) << text;
    // A Plasma style has to say dark or light in its own name; there is no fallback to light as
    // there is for a scheme's name.
    EXPECT_EQ(ofPlasmaStyle("[Theme]\nname=breeze-dark\n"), dark);
    EXPECT_EQ(ofPlasmaStyle("[Theme]\nname=breeze-light\n"), light);
    EXPECT_EQ(ofPlasmaStyle("[Theme]\nname=default\n"), nothing);  // follows the colour scheme
}

TEST(DesktopAppearanceTest, GtkByItsColourSchemeAndItsThemesDarkVariant) {
    struct Case {
        const char* colorScheme;
        const char* gtkTheme;
        std::optional<Appearance> says;
    };
    // The values keep the quotes and the line break that gsettings prints. A stated preference
    // wins over the theme's name, so prefer-light beats Adwaita-dark; with default the name's
    // ending decides, and plain Adwaita leaves the question open.
    const Case cases[] = {
        {"'prefer-dark'\n", "'Adwaita'\n", dark},
        {"'prefer-light'\n", "'Adwaita-dark'\n", light},
        {"'default'\n", "'Adwaita-dark'\n", dark},
        {"'default'\n", "'Yaru-light'\n", light},
        {"'default'\n", "'Adwaita'\n", nothing},
        {"", "", nothing},  // gsettings missing or failed
    };
    for (const Case& c : cases) EXPECT_EQ(ofGsettings(c.colorScheme, c.gtkTheme), c.says) << c.colorScheme << c.gtkTheme;

    // Both 1 and true switch dark on, with or without spaces around the equals sign. A 0 is not a
    // vote for light: the theme's name is still read, so Arc-Dark gives dark. In the last row the
    // group's header is commented out, so its key belongs to no group and is ignored.
    const std::pair<const char*, std::optional<Appearance>> ini[] = {
        {"[Settings]\ngtk-application-prefer-dark-theme = 1\ngtk-theme-name = Adwaita\n", dark},
        {"[Settings]\ngtk-application-prefer-dark-theme=true\n", dark},
        {"[Settings]\ngtk-application-prefer-dark-theme=0\ngtk-theme-name=Arc-Dark\n", dark},
        {"[Settings]\ngtk-theme-name=Greybird\n", nothing},
        {"# [Settings]\ngtk-theme-name=Arc-Dark\n", nothing},
    };
    for (const auto& [text, says] : ini) EXPECT_EQ(ofGtkSettings(text), says) << text;
    EXPECT_EQ(ofThemeName("Greybird-dark"), dark);  // Xfce's /Net/ThemeName
}

TEST(DesktopAppearanceTest, ThePortalsColourScheme) {
    // The portal's setting defines 1 as prefer dark, 2 as prefer light and 0 as no preference; an
    // unknown number such as 7 is treated like 0.
    EXPECT_EQ(ofColorScheme(1), dark);
    EXPECT_EQ(ofColorScheme(2), light);
    EXPECT_EQ(ofColorScheme(0), nothing);
    EXPECT_EQ(ofColorScheme(7), nothing);
}

}  // namespace
}  // namespace qb::look::DesktopAppearance
