// The chords the desktop owns, keyed by canonical text so that any spelling of a row matches.
#include "core/hotkey/SystemHotkeys.h"

#include <array>
#include <string_view>

#include "core/hotkey/HotkeyParser.h"

namespace qb::SystemHotkeys {
namespace {

constexpr std::string_view kReason = "Your desktop uses this chord.";

constexpr std::array<std::string_view, 13> kRows = {
    "cmd+space",  "cmd+opt+space", "ctrl+cmd+space", "ctrl+up",       "ctrl+down",
    "ctrl+left",  "ctrl+right",    "cmd+opt+esc",    "cmd+ctrl+q",    "cmd+shift+q",
    "cmd+shift+3", "cmd+shift+4",  "cmd+shift+5",
};

}  // namespace

const std::unordered_map<std::string, std::string>& reserved() {
    static const std::unordered_map<std::string, std::string> table = [] {
        std::unordered_map<std::string, std::string> rows;
        for (std::string_view row : kRows) rows.emplace(HotkeyParser::parse(row).canonical(), kReason);
        return rows;
    }();
    return table;
}

std::optional<std::string> reservation(const HotkeyChord& chord) {
    const auto& table = reserved();
    const auto found = table.find(chord.canonical());
    if (found == table.end()) return std::nullopt;
    return found->second;
}

}  // namespace qb::SystemHotkeys
