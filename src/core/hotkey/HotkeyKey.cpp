// Key faces: the short labels keys are shown under on keycaps and in display text.
#include "core/hotkey/HotkeyKey.h"

#include <unicode/utf8.h>

#include <array>
#include <cstdint>
#include <string_view>
#include <utility>

#include "core/base/UnicodeText.h"
#include "core/base/Utf8.h"

namespace qb {
namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 18> kFaces = {{
    {"space", "Space"},
    {"return", "Return"},
    {"escape", "Esc"},
    {"left", "\u2190"},
    {"right", "\u2192"},
    {"up", "\u2191"},
    {"down", "\u2193"},
    {"leftbracket", "["},
    {"rightbracket", "]"},
    {"comma", ","},
    {"period", "."},
    {"slash", "/"},
    {"semicolon", ";"},
    {"quote", "'"},
    {"backslash", "\\"},
    {"grave", "`"},
    {"minus", "-"},
    {"equal", "="},
}};

}  // namespace

std::string hotkeyKeyFace(const HotkeyKey& key) {
    if (key.isCharacter()) return UnicodeText::uppercased(key.value);
    for (const auto& [name, face] : kFaces) {
        if (name == key.value) return std::string(face);
    }
    if (key.value.empty()) return {};

    // Any other name shows with its first character upper-cased: "tab" → "Tab", "f5" → "F5".
    const std::string text = Utf8::sanitized(key.value);
    std::int32_t firstEnd = 0;
    U8_FWD_1(text.data(), firstEnd, static_cast<std::int32_t>(text.size()));
    const auto split = static_cast<std::size_t>(firstEnd);
    return UnicodeText::uppercased(std::string_view(text).substr(0, split)) + text.substr(split);
}

}  // namespace qb
