// Chord lookup by bundle; see ConfiguredHotkey.h.
#include "core/query/ConfiguredHotkey.h"

namespace qb {

std::string configuredHotkey(const QuillbayConfig& config, std::string_view bundleIdentifier) {
    for (const WebAppRecord& app : config.apps) {
        if (app.spec.bundleIdentifier != bundleIdentifier) continue;
        if (app.spec.hotkey && !app.spec.hotkey->empty()) return *app.spec.hotkey;
        // Leaves only this loop, so the native entries below are still searched.
        break;
    }
    for (const NativeHotkey& hotkey : config.hotkeys) {
        // Returned even when the chord is empty, unlike a web app's, which must be non-empty to
        // win.
        if (hotkey.bundleIdentifier == bundleIdentifier) return hotkey.chord;
    }
    return "";
}

}  // namespace qb
