// The key of a chord: a character key (a lower-cased letter or digit) or a named key
// ("space", "leftbracket", "f12"), with its canonical text and its short face.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>

namespace qb {

struct HotkeyKey {
    enum class Kind : std::uint8_t { character, named };

    Kind kind = Kind::named;
    // UTF-8: the character itself, or the key name.
    std::string value;

    // Stored as given: the parser lower-cases before it builds a character key.
    static HotkeyKey character(std::string character) { return {Kind::character, std::move(character)}; }
    static HotkeyKey named(std::string name) { return {Kind::named, std::move(name)}; }

    bool isCharacter() const noexcept { return kind == Kind::character; }
    // The payload as text: the character itself, or the name.
    const std::string& canonical() const noexcept { return value; }

    friend bool operator==(const HotkeyKey&, const HotkeyKey&) = default;
};

// The short label of a key: a character key upper-cased ("h" → "H"); a named key from the face
// table ("escape" → "Esc", "left" → "←", "leftbracket" → "["), any other name with its first
// character upper-cased ("tab" → "Tab", "pagedown" → "Pagedown", "f5" → "F5").
std::string hotkeyKeyFace(const HotkeyKey& key);

}  // namespace qb

template <>
struct std::hash<qb::HotkeyKey> {
    std::size_t operator()(const qb::HotkeyKey& key) const noexcept {
        return std::hash<std::string>{}(key.value) * 31u + static_cast<std::size_t>(key.kind);
    }
};
