// The Settings window's small rules, kept apart from the widgets: the banner at the foot of a
// tab, the chord fields' commits into the general settings, the agent notice, the shortcut
// rows' marks, drafts and confirmations.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/config/GeneralConfig.h"
#include "core/query/SavedShortcut.h"

namespace qb::SettingsRules {

// What the agent chord answers without a command; the Agents tab shows its own notice instead,
// which names the field below it.
inline constexpr std::string_view agentPrompt = "Set an agent command in Settings.";
inline constexpr std::string_view agentNotice = "Set the agent command below.";

// The status line a tab shows for the controller's banner: none for an empty banner, none for
// the agent prompt where the tab shows its own notice; ok only in the success tone.
struct BannerLine {
    std::string text;
    bool ok = false;
};
std::optional<BannerLine> bannerLine(std::string_view banner, bool isSuccess, bool hidingAgentPrompt);

// The four built-in chord rows of the Hotkeys tab.
enum class GeneralChord { arrangeLayer, newApp, layout, leader };
std::string_view title(GeneralChord chord);  // "Arrange layer", "New web app", "Cycle layouts", "Leader key"
const std::string& value(const GeneralConfig& general, GeneralChord chord);
// A copy of the settings with only that field replaced by the committed text.
GeneralConfig withChord(GeneralConfig general, GeneralChord chord, std::string text);
// A copy with the one arrange-layer binding override set (the others kept).
GeneralConfig withTileHotkey(GeneralConfig general, const std::string& id, std::string text);
// What Return in a chord field commits: a chord in its canonical text ("Ctrl+Alt+Super+Y" gives
// "ctrl+opt+cmd+y"), anything else without white space at either end.
std::string committed(std::string_view draft);
// What a chord field shows of a stored chord: the words on the keys ("ctrl+opt+cmd+y" gives
// "ctrl+alt+super+y"), which committed() reads back as the same chord; text that is no chord as
// it is.
std::string fieldText(std::string_view value);
// A chord field's placeholder: fieldText of the stored value, "Empty" for none.
std::string placeholder(std::string_view value);

// The Agents tab's notice: the agent hotkey is on and no command is stored.
bool showsAgentError(const GeneralConfig& general);

// The saved app's letter tile: the name's first character upper-cased (empty for no name), the
// corner radius (9 above side 20, else 4), the letter size (15 above side 20, else 9) and the
// tint (blue, green, violet by position).
std::string markLetter(std::string_view name);
double markRadius(double side);
double markLetterSize(double side);
int markTint(int index);  // 0 blue, 1 green, 2 violet

// A shortcut row's editor drafts, filled by "Edit".
struct Drafts {
    std::string name;
    std::string detail;
    std::string tile;
};
Drafts drafts(const SavedShortcut& row);

// The remove confirmation of a shortcut row.
std::string removeTitle(const SavedShortcut& row);
std::string removeMessage(const SavedShortcut& row);

}  // namespace qb::SettingsRules
