// The colour of the app's mark in the system tray. The tray is the app's only way in, so the
// mark must stand out on whatever panel holds it: the tray's own foreground colour when it
// offers one; else, when the panel's pixels around the icon could be read, the light or dark
// text colour that stands out more from them; else (a panel the app cannot see, such as one
// that draws the icon it is handed over D-Bus) the text colour for the panel the desktop says
// it has; else, on a desktop that says nothing, the session's text colour with a rim of the
// other text colour, so that one of the two stands out on a dark and on a light panel alike.
#pragma once

#include <optional>
#include <span>

#include "core/look/Palette.h"

namespace qb::look {

struct TrayMark {
    Rgb colour;
    // The panel's side: dark under a light mark. The coloured mark of the arrange layer takes
    // this appearance's colours.
    Appearance panel = Appearance::light;
    // Drawn around the mark when the panel is unknown; none otherwise.
    std::optional<Rgb> rim;
    friend bool operator==(const TrayMark&, const TrayMark&) = default;
};

// `behind`: the panel's pixels around the icon (empty when unknown). A few stray pixels among
// them (a neighbouring icon's edge) do not sway the choice. `desktop`: the side the desktop says
// its panels are on (DesktopAppearance), if it says.
TrayMark trayMark(std::optional<Rgb> trayForeground, std::span<const Rgb> behind, Appearance session,
                  std::optional<Appearance> desktop = std::nullopt);

// Relative luminance of an sRGB colour, 0 (black) to 1 (white).
double luminance(Rgb colour);
// The contrast ratio of two colours, 1 to 21.
double contrastRatio(Rgb a, Rgb b);

}  // namespace qb::look
