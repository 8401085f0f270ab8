// Points, titles and raw values of the gap presets.
#include "core/config/TileGapPreset.h"

#include <cmath>

namespace qb {

// Maps each gap preset to its points, title and raw value through switches. The two reverse
// lookups, from text and from a number, try the presets in the order of allTileGapPresets and call
// the forward functions. A new preset therefore needs a case in all three switches and an entry in
// that array.
double points(TileGapPreset preset) {
    switch (preset) {
        case TileGapPreset::none: return 0;
        case TileGapPreset::small: return 8;
        case TileGapPreset::medium: return 16;
        case TileGapPreset::large: return 24;
    }
    // Reached only by a value outside the four enumerators, such as one cast from an integer.
    return 0;
}

std::string_view title(TileGapPreset preset) {
    switch (preset) {
        case TileGapPreset::none: return "None";
        case TileGapPreset::small: return "Small";
        case TileGapPreset::medium: return "Medium";
        case TileGapPreset::large: return "Large";
    }
    return "None";
}

std::string_view rawValue(TileGapPreset preset) {
    switch (preset) {
        case TileGapPreset::none: return "none";
        case TileGapPreset::small: return "small";
        case TileGapPreset::medium: return "medium";
        case TileGapPreset::large: return "large";
    }
    return "none";
}

std::optional<TileGapPreset> tileGapPresetFromRawValue(std::string_view text) {
    for (const auto preset : allTileGapPresets) {
        if (rawValue(preset) == text) return preset;
    }
    return std::nullopt;
}

TileGapPreset nearestTileGapPreset(double gap) {
    // Only a strictly smaller distance replaces the best so far; with NaN no comparison holds.
    auto best = allTileGapPresets.front();
    for (const auto preset : allTileGapPresets) {
        // A gap of 12 is 4 away from both small and medium, so small, met first, stays; 13 is 5
        // from small and 3 from medium, so medium wins.
        if (std::fabs(points(preset) - gap) < std::fabs(points(best) - gap)) best = preset;
    }
    return best;
}

}  // namespace qb
