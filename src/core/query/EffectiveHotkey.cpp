// Effective chords and their conflicts; see EffectiveHotkey.h.
#include "core/query/EffectiveHotkey.h"

#include <optional>
#include <string_view>
#include <unordered_set>

#include "core/hotkey/HotkeyParser.h"
#include "core/hotkey/SystemHotkeys.h"
#include "core/tile/TileKeys.h"

namespace qb {

namespace {

// The entries in order and, when asked for, the chord each one was read as.
struct Collector {
    std::vector<EffectiveHotkey> list;
    std::vector<HotkeyChord>* chords = nullptr;

    // Appends the entry when the chord parses; gives its canonical text.
    std::optional<std::string> append(std::string_view text, std::string target, std::string source) {
        std::optional<HotkeyChord> chord = HotkeyParser::tryParse(text);
        if (!chord) return std::nullopt;  // a bad chord only drops out of the list
        list.push_back({chord->canonical(), std::move(target), std::move(source)});
        if (chords) chords->push_back(std::move(*chord));
        return list.back().chord;
    }
};

std::vector<EffectiveHotkey> collect(const QuillbayConfig& config, std::vector<std::optional<std::string>>* nativeChords,
                                     std::vector<HotkeyChord>* chords = nullptr) {
    Collector out;
    out.chords = chords;
    const std::size_t expected = config.apps.size() + config.hotkeys.size() + 32;
    out.list.reserve(expected);
    if (chords) chords->reserve(expected);
    for (const WebAppRecord& app : config.apps) {
        if (!app.spec.hotkey || app.spec.hotkey->empty()) continue;
        out.append(*app.spec.hotkey, app.spec.bundleIdentifier, "app:" + app.slug);
    }
    if (nativeChords) nativeChords->clear();
    for (const NativeHotkey& hotkey : config.hotkeys) {
        std::optional<std::string> canonical = out.append(hotkey.chord, hotkey.bundleIdentifier, "hotkeys");
        if (nativeChords) nativeChords->push_back(std::move(canonical));
    }
    const GeneralConfig& general = config.general;
    out.append(general.arrangeLayerHotkey, std::string(BuiltinTokens::arrangeLayer), "builtin");
    if (general.agentHotkeyEnabled) out.append(general.agentHotkey, std::string(BuiltinTokens::agent), "builtin");
    out.append(general.newAppHotkey, std::string(BuiltinTokens::newApp), "builtin");
    out.append(general.layoutHotkey, std::string(BuiltinTokens::layout), "builtin");
    // Resolved tile chords are canonical already; an override that does not parse fell back
    // to the binding's default there.
    for (const ResolvedTileChord& binding : TileKeys::resolved(general.tileHotkeys)) {
        out.append(binding.chord, binding.token, "builtin");
    }
    return std::move(out.list);
}

}  // namespace

std::vector<EffectiveHotkey> effectiveHotkeys(const QuillbayConfig& config) { return collect(config, nullptr); }

std::vector<EffectiveHotkey> effectiveHotkeys(const QuillbayConfig& config,
                                              std::vector<std::optional<std::string>>& nativeChords) {
    return collect(config, &nativeChords);
}

std::vector<HotkeyConflict> hotkeyConflicts(const QuillbayConfig& config) {
    std::vector<HotkeyConflict> conflicts;
    std::unordered_set<std::string_view> seen;
    // Each entry's chord as it was read: its canonical text reads back as the same chord.
    std::vector<HotkeyChord> chords;
    const std::vector<EffectiveHotkey> entries = collect(config, nullptr, &chords);
    seen.reserve(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const EffectiveHotkey& entry = entries[i];
        if (!seen.insert(entry.chord).second) {
            conflicts.push_back({entry.chord, chords[i].display() + " is already used."});
        }
        if (std::optional<std::string> reason = SystemHotkeys::reservation(chords[i])) {
            conflicts.push_back({entry.chord, std::move(*reason)});
        }
    }
    return conflicts;
}

}  // namespace qb
