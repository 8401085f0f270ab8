// Effective chords and their conflicts; see EffectiveHotkey.h.
#include "core/query/EffectiveHotkey.h"

#include <optional>
#include <set>

#include "core/hotkey/HotkeyParser.h"
#include "core/hotkey/SystemHotkeys.h"
#include "core/tile/TileKeys.h"

namespace qb {

namespace {

// Appends the entry when the chord parses; gives its canonical text.
std::optional<std::string> append(std::vector<EffectiveHotkey>& list, std::string_view text, std::string target,
                                  std::string source) {
    const std::optional<HotkeyChord> chord = HotkeyParser::tryParse(text);
    if (!chord) return std::nullopt;  // a bad chord only drops out of the list
    list.push_back({chord->canonical(), std::move(target), std::move(source)});
    return list.back().chord;
}

std::vector<EffectiveHotkey> collect(const QuillbayConfig& config, std::vector<std::optional<std::string>>* nativeChords) {
    std::vector<EffectiveHotkey> list;
    list.reserve(config.apps.size() + config.hotkeys.size() + 32);
    for (const WebAppRecord& app : config.apps) {
        if (!app.spec.hotkey || app.spec.hotkey->empty()) continue;
        append(list, *app.spec.hotkey, app.spec.bundleIdentifier, "app:" + app.slug);
    }
    if (nativeChords) nativeChords->clear();
    for (const NativeHotkey& hotkey : config.hotkeys) {
        std::optional<std::string> canonical = append(list, hotkey.chord, hotkey.bundleIdentifier, "hotkeys");
        if (nativeChords) nativeChords->push_back(std::move(canonical));
    }
    const GeneralConfig& general = config.general;
    append(list, general.arrangeLayerHotkey, std::string(BuiltinTokens::arrangeLayer), "builtin");
    if (general.agentHotkeyEnabled) append(list, general.agentHotkey, std::string(BuiltinTokens::agent), "builtin");
    append(list, general.newAppHotkey, std::string(BuiltinTokens::newApp), "builtin");
    append(list, general.layoutHotkey, std::string(BuiltinTokens::layout), "builtin");
    // Resolved tile chords are canonical already; an override that does not parse fell back
    // to the binding's default there.
    for (const ResolvedTileChord& binding : TileKeys::resolved(general.tileHotkeys)) {
        append(list, binding.chord, binding.token, "builtin");
    }
    return list;
}

}  // namespace

std::vector<EffectiveHotkey> effectiveHotkeys(const QuillbayConfig& config) { return collect(config, nullptr); }

std::vector<EffectiveHotkey> effectiveHotkeys(const QuillbayConfig& config,
                                              std::vector<std::optional<std::string>>& nativeChords) {
    return collect(config, &nativeChords);
}

std::vector<HotkeyConflict> hotkeyConflicts(const QuillbayConfig& config) {
    std::vector<HotkeyConflict> conflicts;
    std::set<std::string> seen;
    for (const EffectiveHotkey& entry : effectiveHotkeys(config)) {
        if (!seen.insert(entry.chord).second) {
            conflicts.push_back({entry.chord, entry.chord + " is already used."});
        }
        const std::optional<HotkeyChord> chord = HotkeyParser::tryParse(entry.chord);
        if (!chord) continue;
        if (std::optional<std::string> reason = SystemHotkeys::reservation(*chord)) {
            conflicts.push_back({entry.chord, std::move(*reason)});
        }
    }
    return conflicts;
}

}  // namespace qb
