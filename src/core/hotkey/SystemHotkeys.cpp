// The chords every desktop owns, keyed by canonical text. Linux desktops share none: each holds
// its own set, which the running app measures (refused grabs, the desktop's keybinding
// settings) instead of taking it from a list fixed in advance.
#include "core/hotkey/SystemHotkeys.h"

namespace qb::SystemHotkeys {

const std::unordered_map<std::string, std::string>& reserved() {
    static const std::unordered_map<std::string, std::string> table;
    return table;
}

std::optional<std::string> reservation(const HotkeyChord& chord) {
    const auto& table = reserved();
    const auto found = table.find(chord.canonical());
    if (found == table.end()) return std::nullopt;
    return found->second;
}

}  // namespace qb::SystemHotkeys
