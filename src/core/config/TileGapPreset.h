// The four gap sizes the settings offer, and the preset nearest to a stored gap.
#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace qb {

enum class TileGapPreset { none, small, medium, large };

// Every preset in order: none, small, medium, large.
inline constexpr std::array<TileGapPreset, 4> allTileGapPresets = {TileGapPreset::none, TileGapPreset::small,
                                                                   TileGapPreset::medium, TileGapPreset::large};

double points(TileGapPreset preset);            // 0, 8, 16, 24
std::string_view title(TileGapPreset preset);     // "None", "Small", "Medium", "Large"
std::string_view rawValue(TileGapPreset preset);  // "none", "small", "medium", "large"

// The preset of exactly one of the four lower-case raw values; nothing otherwise.
std::optional<TileGapPreset> tileGapPresetFromRawValue(std::string_view text);

// The preset whose points are nearest to `gap`; a tie goes to the smaller preset, and a gap
// that is not a number gives none.
TileGapPreset nearestTileGapPreset(double gap);

}  // namespace qb
