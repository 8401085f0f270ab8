// The tray mark's colour; luminance and contrast as the web's accessibility guidelines define them.
#include "core/look/TrayMark.h"

#include <algorithm>
#include <cmath>

namespace qb::look {

namespace {

double linear(std::uint8_t channel) {
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

}  // namespace

double luminance(Rgb colour) {
    return 0.2126 * linear(colour.r) + 0.7152 * linear(colour.g) + 0.0722 * linear(colour.b);
}

double contrastRatio(Rgb a, Rgb b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TrayMark trayMark(std::optional<Rgb> trayForeground, Appearance session) {
    if (!trayForeground) return {themeColor(ThemeColor::fg, session), session};
    // A light foreground means a dark panel: it stands out more against black than white.
    const bool light = contrastRatio(*trayForeground, Rgb{0, 0, 0}) > contrastRatio(*trayForeground, Rgb{255, 255, 255});
    return {*trayForeground, light ? Appearance::dark : Appearance::light};
}

}  // namespace qb::look
