// Unicode text steps the chord reader needs: trimming white space, lower- and upper-casing,
// and replacing invalid UTF-8. Internal to the hotkey model.
#pragma once

#include <string>
#include <string_view>

namespace qb::HotkeyText {

// `text` with every malformed UTF-8 sequence replaced by U+FFFD; unchanged when valid.
std::string validUtf8(std::string_view text);

// `text` (valid UTF-8) without Unicode white space or line breaks at either end.
std::string_view trimmed(std::string_view text) noexcept;

// Full Unicode lower- and upper-case mappings of the root locale, for valid UTF-8.
std::string lowerCased(std::string_view text);
std::string upperCased(std::string_view text);

}  // namespace qb::HotkeyText
