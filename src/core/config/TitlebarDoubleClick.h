// What a double click on a slim title bar does, read from the desktop's stored preference.
#pragma once

#include <optional>
#include <string_view>

namespace qb {

enum class TitlebarDoubleClick { minimize, zoom, none };

// Trimmed and lower-cased: "minimize" gives minimize, "none" gives none; any other text and no
// text give zoom.
TitlebarDoubleClick titlebarDoubleClickAction(std::optional<std::string_view> stored);

}  // namespace qb
