// The help text: fixed usage lines, then the chords in force.
#include "core/cli/HelpText.h"

#include <string_view>

#include "core/hotkey/HeldChords.h"
#include "core/query/ChordNotes.h"
#include "core/tile/TileKeys.h"

namespace qb::HelpText {
namespace {

// The last line ends in a semicolon because render() continues the sentence with
// ChordNotes::modifierKeys. The tile names are written out by hand here, while unknownTileMessage
// builds its list from allTileSlots, so a change to the tiles has to be made in this text too.
constexpr std::string_view usage =
    "quillbay tiles windows, binds chords to apps and wraps websites into web apps.\n"
    "\n"
    "Usage:\n"
    "  quillbay app add <url> --name <name> [--hotkey <chord>] [--tile <tile>] [--icon <path>]\n"
    "  quillbay app list\n"
    "  quillbay app remove <name> --yes\n"
    "  quillbay hotkey set <chord> <app>\n"
    "  quillbay hotkey unset <chord> --yes\n"
    "  quillbay hotkey list\n"
    "  quillbay tile <app> <tile> [--display <n>]\n"
    "  quillbay rule add <app> --tile <tile> [--display <n>] [--title <regex>]\n"
    "  quillbay rule remove <app> --yes\n"
    "  quillbay layout save <name>\n"
    "  quillbay layout apply <name>\n"
    "  quillbay layout list\n"
    "  quillbay config show\n"
    "  quillbay apply\n"
    "  quillbay doctor\n"
    "\n"
    "Global flags:\n"
    "  --json            one JSON object on stdout\n"
    "  --yes             confirm a command that removes something\n"
    "  --config <path>   config file (default ~/.config/quillbay/config.toml)\n"
    "  --timeout <sec>   seconds to wait for the tray app (default 5)\n"
    "\n"
    "Tiles: left-half, right-half, top-half, bottom-half, left-third, center-third,\n"
    "right-third, left-two-thirds, right-two-thirds, top-left, top-right, bottom-left,\n"
    "bottom-right, fill.\n"
    "\n"
    "Hotkeys use ctrl, alt, shift, and super, for example ctrl+alt+super+m;\n";

}  // namespace

// Appends the chord notes to the fixed usage text line by line. The chords come from `general` on
// each call, so a rebound key shows up in the help without a change here.
std::string render(const GeneralConfig& general, const std::vector<std::string>& held, std::string_view heldNote) {
    // Looks a chord up by its binding id and passes `held` along, so that the mark can appear at
    // each place a chord is named. It captures by reference and must not outlive this call.
    const auto chord = [&](std::string_view id) { return ChordNotes::binding(general, id, held); };
    std::string text(usage);
    text += std::string(ChordNotes::modifierKeys) + "\n";
    text += "leader+e means tap the leader key, then e.\n\n";
    text += "Tile chords work any time. " + ChordNotes::arrangeLayer(general, held) + "\n";
    text += "While it is on, the bare keys work too.\n";
    text += "  Focus: " + chord("focus_left") + ", " + chord("focus_down") + ", " + chord("focus_up") + ", " +
            chord("focus_right") + ",\n";
    text += "    or " + chord("focus_h") + ", " + chord("focus_j") + ", " + chord("focus_k") + ", " + chord("focus_l") +
            ".\n";
    text += "  Move the window: add Shift, for example " + chord("move_h") + ".\n";
    // Only the two ends of the range are looked up; the layout chords between them are left to the
    // word "through".
    text += "  Layouts: " + chord("layout_1") + " through " + chord("layout_6") + ".\n";
    text += "  Cycle layouts: " + ChordNotes::shown(general.layoutHotkey, held);
    // The reason is added only when layoutOnP holds for these settings, and the full stop follows
    // in either case.
    if (ChordNotes::layoutOnP(general)) text += " (" + std::string(TileKeys::layoutKeyReason) + ")";
    text += ".\n";
    text += "  Fill the screen: " + chord("fill") + ".\n";
    text += "  Previous display: " + chord("previous_display") + "    Next display: " + chord("next_display") + "\n";
    text += "  Leave arrange layer: " + chord("exit_return") + " or " + chord("exit_escape") + ".\n";
    text += "Rebind them in [tile_hotkeys] in config.toml. [ and ] are stored as\n";
    text += "leftbracket and rightbracket.";
    // Searches the finished text instead of testing whether `held` is empty: a held chord that the
    // help does not name leaves no mark, and a note explaining it would puzzle the reader. The
    // line above ends without a newline, so the note brings its own.
    if (text.find(HeldChords::mark) != std::string::npos) text += "\n" + std::string(heldNote);
    return text;
}

}  // namespace qb::HelpText
