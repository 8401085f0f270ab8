// Texts about chords the desktop holds; see HeldChords.h.
#include "core/hotkey/HeldChords.h"

namespace qb::HeldChords {

std::string sentence(const std::vector<HotkeyChord>& chords) {
    if (chords.empty()) return "";
    std::string named;
    for (std::size_t i = 0; i < chords.size(); ++i) {
        if (i > 0) named += i + 1 == chords.size() ? " and " : ", ";
        named += chords[i].display();
    }
    if (chords.size() == 1) {
        return "Your desktop already uses " + named +
               ", so Quillbay cannot use it: pick another chord in Settings › Hotkeys.";
    }
    return "Your desktop already uses " + named + ", so Quillbay cannot use them: pick other chords in Settings › Hotkeys.";
}

std::string unanswered(std::string_view program) {
    return std::string(program) +
           " did not answer in time, so Quillbay cannot tell which chords your desktop's own keybinding settings use.";
}

}  // namespace qb::HeldChords
