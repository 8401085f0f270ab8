// The chords the configuration puts in force, in registration order, and the clashes among
// them. The controller registers the list; the command router lists it and reports conflicts.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/config/QuillbayConfig.h"

namespace qb {

// The built-in tokens, in the order the effective list holds them.
namespace BuiltinTokens {
inline constexpr std::string_view arrangeLayer = "quillbay.arrange-layer";
inline constexpr std::string_view agent = "quillbay.agent";
inline constexpr std::string_view newApp = "quillbay.new-app";
inline constexpr std::string_view layout = "quillbay.layout";
}  // namespace BuiltinTokens

struct EffectiveHotkey {
    std::string chord;             // canonical chord text
    std::string bundleIdentifier;  // the app to bring forward, a built-in token or a tile token
    std::string source;            // "app:<slug>", "hotkeys" or "builtin"

    friend bool operator==(const EffectiveHotkey&, const EffectiveHotkey&) = default;
};

struct HotkeyConflict {
    std::string chord;   // canonical chord text of the clashing entry
    std::string detail;  // the message shown to the user

    friend bool operator==(const HotkeyConflict&, const HotkeyConflict&) = default;
};

// Web-app hotkeys (apps in order, absent or empty hotkeys skipped), then the [hotkeys] entries,
// then the built-in chords (arrange layer; agent only when enabled; new app; layout), then the
// 27 arrange-layer bindings with the user's overrides. Chords are stored canonical; a chord
// that does not parse is left out silently. Not deduplicated. Never throws.
std::vector<EffectiveHotkey> effectiveHotkeys(const QuillbayConfig& config);

// The same list, and in `nativeChords` the canonical text of each [hotkeys] entry in
// config.hotkeys order (nullopt for one that does not parse), from the same single parse.
std::vector<EffectiveHotkey> effectiveHotkeys(const QuillbayConfig& config,
                                              std::vector<std::optional<std::string>>& nativeChords);

// In entry order: every repeated occurrence of a chord after its first gives
// (chord, "<chord shown as keys> is already used."); every occurrence of a chord the desktop reserves gives
// (chord, the reservation's reason), after the repetition of the same entry. Never throws.
std::vector<HotkeyConflict> hotkeyConflicts(const QuillbayConfig& config);

}  // namespace qb
