// Reads chord text into a chord. Lenient on input (white space, case, aliases, symbols) so that
// every spelling of one chord yields one value, whose canonical text is then the stored form.
#include "core/hotkey/HotkeyParser.h"

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "core/base/QuillbayError.h"
#include "core/base/UnicodeText.h"
#include "core/base/Utf8.h"
#include "core/hotkey/MacKeyCodes.h"

namespace qb::HotkeyParser {
namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 13> kAliases = {{
    {"esc", "escape"},
    {"enter", "return"},
    {"spacebar", "space"},
    {"left", "left"},
    {"right", "right"},
    {"up", "up"},
    {"down", "down"},
    {"arrowleft", "left"},
    {"arrowright", "right"},
    {"arrowup", "up"},
    {"arrowdown", "down"},
    {"caps", "caps"},
    {"capslock", "caps"},
}};

// The words of the config file (ctrl, opt, cmd) and those of PC keyboards and desktops (alt,
// super, meta, win) alike; the canonical text keeps the first.
constexpr std::array<std::pair<std::string_view, HotkeyModifier>, 14> kModifierWords = {{
    {"ctrl", HotkeyModifier::ctrl},
    {"control", HotkeyModifier::ctrl},
    {"ctl", HotkeyModifier::ctrl},
    {"opt", HotkeyModifier::opt},
    {"option", HotkeyModifier::opt},
    {"alt", HotkeyModifier::opt},
    {"shift", HotkeyModifier::shift},
    {"cmd", HotkeyModifier::cmd},
    {"command", HotkeyModifier::cmd},
    {"super", HotkeyModifier::cmd},
    {"meta", HotkeyModifier::cmd},
    {"win", HotkeyModifier::cmd},
    {"leader", HotkeyModifier::leader},
    {"hyper", HotkeyModifier::leader},
}};

struct Symbol {
    std::string_view text;
    HotkeyModifier modifier;
};
constexpr std::array<Symbol, 4> kSymbols = {{
    {"\u2303", HotkeyModifier::ctrl},
    {"\u2325", HotkeyModifier::opt},
    {"\u21E7", HotkeyModifier::shift},
    {"\u2318", HotkeyModifier::cmd},
}};

std::string quoted(std::string_view text) { return "\u201C" + std::string(text) + "\u201D"; }

[[noreturn]] void fail(std::string message) { throw QuillbayError::usage(std::move(message)); }

// The key a lower-cased name stands for, or nullopt. Only keys with a key code are keys:
// a letter or digit without one ("é", "½") could never be bound.
std::optional<HotkeyKey> keyOrNothing(std::string_view lowered) {
    std::string_view name = lowered;
    for (const auto& [written, stored] : kAliases) {
        if (written == name) {
            name = stored;
            break;
        }
    }
    // Every named key and every function key "f1" to "f20" has a code.
    if (MacKeyCodes::namedCode(name)) return HotkeyKey::named(std::string(name));
    if (name == "[") return HotkeyKey::named("leftbracket");
    if (name == "]") return HotkeyKey::named("rightbracket");
    // The letters and digits of the code table are single ASCII bytes.
    if (name.size() != 1) return std::nullopt;
    HotkeyKey character = HotkeyKey::character(std::string(name));
    if (MacKeyCodes::code(character)) return character;
    return std::nullopt;
}

HotkeyKey keyNamed(std::string_view lowered) {
    if (auto key = keyOrNothing(lowered)) return std::move(*key);
    fail(quoted(lowered) + " is not a key Quillbay can bind.");
}

void validate(const HotkeyModifiers& modifiers, const HotkeyKey& key, std::string_view quote) {
    if (modifiers.contains(HotkeyModifier::leader)) {
        if (modifiers.size() > 1) fail(quoted(quote) + " mixes the leader key with other modifiers.");
        return;
    }
    if (modifiers.empty()) fail(quoted(quote) + " needs a modifier, or use leader+" + key.canonical() + ".");
}

bool hasSymbol(std::string_view text) noexcept {
    for (const Symbol& symbol : kSymbols) {
        if (text.find(symbol.text) != std::string_view::npos) return true;
    }
    return false;
}

// "⌃⌥H", "⌘ Space": the symbols anywhere give modifiers, everything else is the key name.
// A "+" stays part of the name, and there is no symbol for leader.
HotkeyChord parseSymbols(std::string_view trimmedText) {
    HotkeyModifiers modifiers;
    std::string rest;
    std::size_t i = 0;
    while (i < trimmedText.size()) {
        bool matched = false;
        for (const Symbol& symbol : kSymbols) {
            if (trimmedText.substr(i, symbol.text.size()) == symbol.text) {
                modifiers.insert(symbol.modifier);
                i += symbol.text.size();
                matched = true;
                break;
            }
        }
        if (!matched) rest += trimmedText[i++];
    }
    HotkeyKey key = keyNamed(UnicodeText::lowercased(UnicodeText::trimmed(rest)));
    validate(modifiers, key, trimmedText);
    return {std::move(modifiers), std::move(key)};
}

// Longer than any modifier word or key name.
constexpr std::size_t kLongestWord = 16;

// A piece of ASCII text, trimmed and lower-cased into a small buffer; a piece too long to be a
// word of ours reads as empty, which is no word either.
struct LoweredPiece {
    std::array<char, kLongestWord> buffer{};
    std::string_view text;

    explicit LoweredPiece(std::string_view piece) noexcept {
        piece = UnicodeText::trimmed(piece);
        if (piece.size() > buffer.size()) return;
        for (std::size_t i = 0; i < piece.size(); ++i) {
            const char c = piece[i];
            buffer[i] = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        }
        text = std::string_view(buffer.data(), piece.size());
    }
};

// parse() for ASCII text, without exceptions and without allocating while it reads: the same
// chord where parse() gives one, nullopt where parse() throws.
std::optional<HotkeyChord> parseAscii(std::string_view text) {
    const std::string_view trimmedText = UnicodeText::trimmed(text);
    if (trimmedText.empty()) return std::nullopt;
    // Gathered as bits, so the set is built once, in order.
    unsigned bits = 0;
    std::size_t start = 0;
    while (true) {
        const std::size_t plus = trimmedText.find('+', start);
        const LoweredPiece piece(
            trimmedText.substr(start, plus == std::string_view::npos ? plus : plus - start));
        if (piece.text.empty()) return std::nullopt;  // empty, or no word of ours
        if (plus == std::string_view::npos) {
            std::optional<HotkeyKey> key = keyOrNothing(piece.text);
            if (!key) return std::nullopt;
            const unsigned leader = 1u << static_cast<unsigned>(HotkeyModifier::leader);
            if ((bits & leader) ? bits != leader : bits == 0) return std::nullopt;
            HotkeyModifiers modifiers;
            for (HotkeyModifier modifier : allHotkeyModifiers) {
                if (bits & (1u << static_cast<unsigned>(modifier))) modifiers.insert(modifiers.end(), modifier);
            }
            return HotkeyChord{std::move(modifiers), std::move(*key)};
        }
        bool known = false;
        for (const auto& [word, modifier] : kModifierWords) {
            if (word == piece.text) {
                bits |= 1u << static_cast<unsigned>(modifier);
                known = true;
                break;
            }
        }
        if (!known) return std::nullopt;
        start = plus + 1;
    }
}

}  // namespace

HotkeyChord parse(std::string_view text) {
    // Most text is plain ASCII and a chord: read without copies. Anything else, and every
    // refusal with its message, goes the full way.
    if (UnicodeText::isAscii(text)) {
        if (std::optional<HotkeyChord> chord = parseAscii(text)) return std::move(*chord);
    }
    // Messages quote the caller's text, so it must be valid UTF-8 first.
    const std::string input = Utf8::sanitized(text);
    const std::string_view trimmedText = UnicodeText::trimmed(input);
    if (trimmedText.empty()) fail("A hotkey needs a key.");
    if (hasSymbol(trimmedText)) return parseSymbols(trimmedText);

    // Every "+" splits, so "ctrl++h" and "ctrl+" keep their empty pieces and fail whole.
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (true) {
        const std::size_t plus = trimmedText.find('+', start);
        const std::string_view piece = trimmedText.substr(start, plus == std::string_view::npos ? plus : plus - start);
        pieces.push_back(UnicodeText::lowercased(UnicodeText::trimmed(piece)));
        if (plus == std::string_view::npos) break;
        start = plus + 1;
    }
    for (const std::string& piece : pieces) {
        if (piece.empty()) fail(quoted(input) + " has an empty hotkey piece.");
    }

    HotkeyModifiers modifiers;
    for (std::size_t i = 0; i + 1 < pieces.size(); ++i) {
        bool known = false;
        for (const auto& [word, modifier] : kModifierWords) {
            if (word == pieces[i]) {
                modifiers.insert(modifier);
                known = true;
                break;
            }
        }
        if (!known) fail(quoted(pieces[i]) + " is not a modifier. Use ctrl, alt, shift, super, or leader (opt and cmd work too).");
    }
    HotkeyKey key = keyNamed(pieces.back());
    validate(modifiers, key, input);
    return {std::move(modifiers), std::move(key)};
}

std::optional<HotkeyChord> tryParse(std::string_view text) {
    if (UnicodeText::isAscii(text)) return parseAscii(text);
    try {
        return parse(text);
    } catch (const QuillbayError&) {
        return std::nullopt;
    }
}

std::optional<HotkeyKey> parseLeader(std::string_view text) {
    const std::string input = Utf8::sanitized(text);
    const std::string name = UnicodeText::lowercased(UnicodeText::trimmed(input));
    if (name.empty()) return std::nullopt;
    return keyOrNothing(name);
}

}  // namespace qb::HotkeyParser
