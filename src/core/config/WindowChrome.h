// Title-bar style of web-app windows, with its raw values and the lenient reading of the
// window-style setting.
#pragma once

#include <optional>
#include <string_view>

namespace qb {

enum class WindowChrome { slim, standard };

// "slim" or "standard".
std::string_view rawValue(WindowChrome chrome);

// The chrome of exactly "slim" or "standard" (case-sensitive); nothing for any other text.
std::optional<WindowChrome> windowChromeFromRawValue(std::string_view text);

// Never fails: white space and line breaks trimmed, lower-cased, "standard" or "macos" give
// standard; anything else, the empty text and no text give slim.
WindowChrome parseWindowChrome(std::optional<std::string_view> text);

}  // namespace qb
