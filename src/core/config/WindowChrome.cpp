// Raw values and the lenient reading of WindowChrome.
#include "core/config/WindowChrome.h"

#include "core/base/UnicodeText.h"

namespace qb {

// Converts the window chrome to and from text along two paths: an exact one, where rawValue and
// windowChromeFromRawValue undo each other, and a lenient one for settings, which alone accepts
// "macos" and "Standard".
std::string_view rawValue(WindowChrome chrome) { return chrome == WindowChrome::standard ? "standard" : "slim"; }

std::optional<WindowChrome> windowChromeFromRawValue(std::string_view text) {
    if (text == "slim") return WindowChrome::slim;
    if (text == "standard") return WindowChrome::standard;
    return std::nullopt;
}

WindowChrome parseWindowChrome(std::optional<std::string_view> text) {
    if (!text) return WindowChrome::slim;
    const auto word = UnicodeText::asciiLowercased(UnicodeText::trimmed(*text));
    return word == "standard" || word == "macos" ? WindowChrome::standard : WindowChrome::slim;
}

}  // namespace qb
