// The chord check shared by app add and hotkey set.
#include "core/cli/HotkeyAvailability.h"

#include "core/base/QuillbayError.h"
#include "core/hotkey/HotkeyParser.h"
#include "core/hotkey/SystemHotkeys.h"
#include "core/query/EffectiveHotkey.h"
#include "core/query/ResolvedTarget.h"

namespace qb {

void ensureHotkeyAvailable(std::string_view chord, const QuillbayConfig& config,
                           const std::optional<std::string>& replacing) {
    const HotkeyChord parsed = HotkeyParser::parse(chord);
    // The overload below repeats this test for callers that start from a parsed chord. Here it
    // refuses a reserved chord before the target is resolved and the effective list is built.
    if (auto reason = SystemHotkeys::reservation(parsed)) {
        throw QuillbayError::conflict(*reason + " Pick another chord.");
    }
    std::optional<std::string> replacingBundle;
    if (replacing) {
        // A target that does not resolve is no error here; without a bundle to compare, each entry
        // with this chord counts as taken.
        if (auto target = resolveTarget(*replacing, config)) replacingBundle = target->bundleIdentifier();
    }
    ensureHotkeyAvailable(parsed, effectiveHotkeys(config), replacingBundle);
}

void ensureHotkeyAvailable(const HotkeyChord& parsed, const std::vector<EffectiveHotkey>& effective,
                           const std::optional<std::string>& replacingBundle) {
    if (auto reason = SystemHotkeys::reservation(parsed)) {
        throw QuillbayError::conflict(*reason + " Pick another chord.");
    }
    // Entries are compared by canonical text, so the spelling the user typed does not matter.
    const std::string canonical = parsed.canonical();
    for (const auto& entry : effective) {
        if (entry.chord != canonical) continue;
        // Goes on instead of returning, because a later entry may bind the same chord to another
        // app.
        if (replacingBundle && *replacingBundle == entry.bundleIdentifier) continue;
        // Named as keys, as the answer to a chord that was free names it.
        if (entry.source == "builtin") throw QuillbayError::conflict(parsed.display() + " is used by Quillbay itself.");
        throw QuillbayError::conflict(parsed.display() + " is already used.");
    }
}

}  // namespace qb
