// Lenient reading of the title-bar double-click preference.
#include "core/config/TitlebarDoubleClick.h"

#include "core/base/UnicodeText.h"

namespace qb {

// Compares the trimmed, lower-cased text with two words only; zoom is the fallback, so "zoom"
// itself, a misspelling and a missing value all end on the same result.
TitlebarDoubleClick titlebarDoubleClickAction(std::optional<std::string_view> stored) {
    if (!stored) return TitlebarDoubleClick::zoom;
    const auto word = UnicodeText::asciiLowercased(UnicodeText::trimmed(*stored));
    if (word == "minimize") return TitlebarDoubleClick::minimize;
    if (word == "none") return TitlebarDoubleClick::none;
    return TitlebarDoubleClick::zoom;
}

}  // namespace qb
