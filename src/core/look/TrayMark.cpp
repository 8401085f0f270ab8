// The tray mark's colour; luminance and contrast as the web's accessibility guidelines define them.
#include "core/look/TrayMark.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace qb::look {

namespace {

double linear(std::uint8_t channel) {
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// Text on a panel wants at least this much contrast to be seen at a glance.
constexpr double enough = 3.0;

// The mark's lowest contrast against the panel, over the darkest and the lightest of its
// pixels (contrast only falls towards the mark's own luminance, so the ends bound it).
double worstContrast(Rgb mark, Rgb darkest, Rgb lightest) {
    const double l = luminance(mark);
    if (l >= luminance(darkest) && l <= luminance(lightest)) return 1.0;
    return std::min(contrastRatio(mark, darkest), contrastRatio(mark, lightest));
}

TrayMark onPanel(std::span<const Rgb> behind) {
    std::vector<Rgb> sorted(behind.begin(), behind.end());
    std::sort(sorted.begin(), sorted.end(), [](Rgb a, Rgb b) { return luminance(a) < luminance(b); });
    // A twentieth at each end may be a neighbour's corner or a speck of the panel's border.
    const std::size_t trim = sorted.size() / 20;
    const Rgb darkest = sorted[trim], lightest = sorted[sorted.size() - 1 - trim];
    const Rgb darkMark = themeColor(ThemeColor::fg, Appearance::light);
    const Rgb lightMark = themeColor(ThemeColor::fg, Appearance::dark);
    Rgb best = darkMark;
    double bestContrast = 0;
    // The app's own text colours first; pure black or white only when neither stands out.
    for (Rgb candidate : {darkMark, lightMark, Rgb{0, 0, 0}, Rgb{255, 255, 255}}) {
        const double contrast = worstContrast(candidate, darkest, lightest);
        if (contrast > bestContrast + 1e-9) {
            best = candidate;
            bestContrast = contrast;
        }
        if (candidate == lightMark && bestContrast >= enough) break;
    }
    const bool lightOnDark = luminance(best) > luminance(lightest);
    return {best, lightOnDark ? Appearance::dark : Appearance::light, std::nullopt};
}

}  // namespace

double luminance(Rgb colour) {
    return 0.2126 * linear(colour.r) + 0.7152 * linear(colour.g) + 0.0722 * linear(colour.b);
}

double contrastRatio(Rgb a, Rgb b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TrayMark trayMark(std::optional<Rgb> trayForeground, std::span<const Rgb> behind, Appearance session,
                  std::optional<Appearance> desktop) {
    if (trayForeground) {
        // A light foreground means a dark panel: it stands out more against black than white.
        const bool light =
            contrastRatio(*trayForeground, Rgb{0, 0, 0}) > contrastRatio(*trayForeground, Rgb{255, 255, 255});
        return {*trayForeground, light ? Appearance::dark : Appearance::light, std::nullopt};
    }
    if (!behind.empty()) return onPanel(behind);
    // Filled for the panel the desktop says it has: the whole mark stands out, not a rim alone.
    if (desktop) return {themeColor(ThemeColor::fg, *desktop), *desktop, std::nullopt};
    const Appearance other = session == Appearance::dark ? Appearance::light : Appearance::dark;
    return {themeColor(ThemeColor::fg, session), session, themeColor(ThemeColor::fg, other)};
}

}  // namespace qb::look
