// Texts about chords the desktop, or another Quillbay, holds; see HeldChords.h.
#include "core/hotkey/HeldChords.h"

namespace qb::HeldChords {

namespace {

// "A", "A and B", "A, B and C".
std::string named(const std::vector<HotkeyChord>& chords) {
    std::string text;
    for (std::size_t i = 0; i < chords.size(); ++i) {
        // The separator goes before each chord but the first. With three chords, i = 1 adds ", "
        // and i = 2, the last, adds " and "; with two, only " and " is used.
        if (i > 0) text += i + 1 == chords.size() ? " and " : ", ";
        text += chords[i].display();
    }
    return text;
}

}  // namespace

// One chord and several get separate texts because the wording differs in two places: "it" and
// "another chord" against "them" and "other chords".
std::string sentence(const std::vector<HotkeyChord>& chords) {
    if (chords.empty()) return "";
    if (chords.size() == 1) {
        return "Your desktop already uses " + named(chords) +
               ", so Quillbay cannot use it: pick another chord in Settings › Hotkeys.";
    }
    return "Your desktop already uses " + named(chords) +
           ", so Quillbay cannot use them: pick other chords in Settings › Hotkeys.";
}

// Names the chords through named(), as sentence() does, so both list them alike.
std::string quillbaySentence(const std::vector<HotkeyChord>& chords) {
    if (chords.empty()) return "";
    if (chords.size() == 1) {
        return "Another Quillbay on this display already uses " + named(chords) +
               ", so this one cannot use it: quit that one, or pick another chord in Settings › Hotkeys.";
    }
    return "Another Quillbay on this display already uses " + named(chords) +
           ", so this one cannot use them: quit that one, or pick other chords in Settings › Hotkeys.";
}

std::string unanswered(std::string_view program) {
    // The name opens the sentence unchanged. It becomes a string first, which lets + join it to
    // the literal.
    return std::string(program) +
           " did not answer in time, so Quillbay cannot tell which chords your desktop's own keybinding settings use.";
}

}  // namespace qb::HeldChords
