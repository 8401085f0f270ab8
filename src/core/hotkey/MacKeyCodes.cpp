// Key-code tables and modifier masks. The tables are constant data, so nothing is built at
// run time.
#include "core/hotkey/MacKeyCodes.h"

#include <array>

#include "core/base/UnicodeText.h"
#include "core/base/Utf8.h"

namespace qb::MacKeyCodes {
namespace {

// Turns chord keys and modifiers into numbers by scanning small constant tables. A character key
// is lower-cased and sought among letters and then digits, while any other key goes by name
// through the named table and then the function-key reader. Modifiers take a separate path, each
// giving one mask bit that is joined into a single value. Nothing here changes after start-up, so
// the order of calls does not matter.
constexpr std::array<Entry, 26> kLetters = {{
    {"a", 0},  {"s", 1},  {"d", 2},  {"f", 3},  {"h", 4},  {"g", 5},  {"z", 6},
    {"x", 7},  {"c", 8},  {"v", 9},  {"b", 11}, {"q", 12}, {"w", 13}, {"e", 14},
    {"r", 15}, {"y", 16}, {"t", 17}, {"o", 31}, {"u", 32}, {"i", 34}, {"p", 35},
    {"l", 37}, {"j", 38}, {"k", 40}, {"n", 45}, {"m", 46},
}};

constexpr std::array<Entry, 10> kDigits = {{
    {"1", 18}, {"2", 19}, {"3", 20}, {"4", 21}, {"6", 22},
    {"5", 23}, {"9", 25}, {"7", 26}, {"8", 28}, {"0", 29},
}};

constexpr std::array<Entry, 26> kNamed = {{
    {"space", 49},       {"return", 36},        {"escape", 53},     {"tab", 48},
    {"left", 123},       {"right", 124},        {"down", 125},      {"up", 126},
    {"delete", 51},      {"forwarddelete", 117}, {"home", 115},     {"end", 119},
    {"pageup", 116},     {"pagedown", 121},     {"caps", 57},       {"minus", 27},
    {"equal", 24},       {"comma", 43},         {"period", 47},     {"slash", 44},
    {"semicolon", 41},   {"quote", 39},         {"backslash", 42},  {"grave", 50},
    {"leftbracket", 33}, {"rightbracket", 30},
}};

// Position is the function number minus one; the codes follow no sequence, so they cannot be
// calculated from the number.
constexpr std::array<std::uint32_t, 20> kFunction = {
    122, 120, 99, 118, 96, 97, 98, 100, 101, 109, 103, 111, 105, 107, 113, 106, 64, 79, 80, 90,
};

// The match is exact and case-sensitive, so callers pass lower-case keys; "Space" finds nothing.
template <std::size_t N>
std::optional<std::uint32_t> find(const std::array<Entry, N>& table, std::string_view key) noexcept {
    for (const Entry& entry : table) {
        if (entry.key == key) return entry.code;
    }
    return std::nullopt;
}

// "f1" to "f20" only: ASCII digits with no sign and no leading zero, so each function key has
// exactly one name.
std::optional<std::uint32_t> functionKey(std::string_view name) noexcept {
    // The length check comes first, so name[0] and digits[0] exist when they are read.
    if (name.size() < 2 || name.size() > 3 || name[0] != 'f') return std::nullopt;
    const std::string_view digits = name.substr(1);
    // Refusing a leading zero also keeps number at 1 or more, so the index below cannot go
    // negative.
    if (digits[0] < '1' || digits[0] > '9') return std::nullopt;
    int number = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        // For "f13", number goes 1, then 1 * 10 + 3 = 13, which reads index 12 and gives 105.
        number = number * 10 + (c - '0');
    }
    // Two digits can reach 99, so this bound must precede the table read.
    if (number > 20) return std::nullopt;
    return kFunction[static_cast<std::size_t>(number - 1)];
}

}  // namespace

// These spans view static constants, so they stay valid for the whole run.
std::span<const Entry> letters() noexcept { return kLetters; }
std::span<const Entry> digits() noexcept { return kDigits; }
std::span<const Entry> namedKeys() noexcept { return kNamed; }
std::span<const std::uint32_t> functionKeys() noexcept { return kFunction; }

std::optional<std::uint32_t> code(const HotkeyKey& key) {
    if (key.isCharacter()) {
        // Lower-casing may lengthen the text ("İ"); such a character has no code.
        const std::string lower = UnicodeText::lowercased(Utf8::sanitized(key.value));
        if (auto letter = find(kLetters, lower)) return letter;
        return find(kDigits, lower);
    }
    return namedCode(key.value);
}

std::optional<std::uint32_t> namedCode(std::string_view name) noexcept {
    // No entry of the named table looks like "f" plus digits, so trying it first hides no function
    // key.
    if (auto named = find(kNamed, name)) return named;
    return functionKey(name);
}

std::uint32_t carbonMask(HotkeyModifier modifier) noexcept {
    switch (modifier) {
    case HotkeyModifier::ctrl: return ctrlMask;
    case HotkeyModifier::opt: return optMask;
    case HotkeyModifier::shift: return shiftMask;
    case HotkeyModifier::cmd: return cmdMask;
    case HotkeyModifier::leader: return 0;
    }
    return 0;
}

std::uint32_t carbonModifiers(const HotkeyModifiers& modifiers) noexcept {
    std::uint32_t mask = 0;
    // Each physical modifier has its own bit, so OR loses nothing: ctrl with opt gives 0x1000 |
    // 0x800 = 0x1800.
    for (HotkeyModifier modifier : modifiers) mask |= carbonMask(modifier);
    return mask;
}

}  // namespace qb::MacKeyCodes
