// Reading the desktop's own keybinding settings; see DesktopKeybindings.h.
#include "core/hotkey/DesktopKeybindings.h"

#include <algorithm>
#include <array>
#include <utility>

#include "core/base/UnicodeText.h"
#include "core/hotkey/HotkeyParser.h"

namespace qb::DesktopKeybindings {
namespace {

// The pieces of `text` between separators (the lines of a program's output, say).
std::vector<std::string_view> pieces(std::string_view text, char separator) {
    // The views point into the buffer behind `text` and must not outlive it. Empty pieces between
    // separators are kept, but a trailing separator adds none: "a::b:" gives "a", "" and "b".
    std::vector<std::string_view> found;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(separator, start);
        if (end == std::string_view::npos) end = text.size();
        found.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return found;
}

// `wanted` must be in lower case, since only the list's names are lowered. Whole names are
// compared, so "gnome" does not match "GNOME-Flashback".
bool names(std::string_view list, std::string_view wanted) {
    // $XDG_CURRENT_DESKTOP is a list such as "GNOME-Flashback:GNOME".
    for (std::string_view name : pieces(list, ':')) {
        if (UnicodeText::asciiLowercased(name) == wanted) return true;
    }
    return false;
}

void add(Sources& sources, std::initializer_list<const char*> schemas) {
    for (const char* schema : schemas) {
        // A desktop can match several families at once, so a schema already listed is not added
        // again; the order of first addition stays.
        if (std::find(sources.schemas.begin(), sources.schemas.end(), schema) == sources.schemas.end()) {
            sources.schemas.emplace_back(schema);
        }
    }
}

// X keysym names to the key names of chord text, for the keys that differ; letters, digits and
// function keys read as they are once lower-cased.
constexpr std::array<std::pair<std::string_view, std::string_view>, 21> kKeysyms = {{
    {"backspace", "delete"},     {"delete", "forwarddelete"}, {"page_up", "pageup"},
    {"page_down", "pagedown"},   {"prior", "pageup"},         {"next", "pagedown"},
    {"caps_lock", "caps"},       {"apostrophe", "quote"},     {"bracketleft", "leftbracket"},
    {"bracketright", "rightbracket"}, {"space", "space"},     {"return", "return"},
    {"escape", "escape"},        {"tab", "tab"},              {"minus", "minus"},
    {"equal", "equal"},          {"comma", "comma"},          {"period", "period"},
    {"slash", "slash"},          {"semicolon", "semicolon"},  {"backslash", "backslash"},
}};

// The table is searched first because some names change meaning on the way: "BackSpace" becomes
// "delete", while "Delete" becomes "forwarddelete".
std::optional<std::string> keyName(std::string_view keysym) {
    const std::string name = UnicodeText::asciiLowercased(keysym);
    for (const auto& [from, to] : kKeysyms) {
        if (name == from) return std::string(to);
    }
    if (name == "grave" || name == "home" || name == "end" || name == "left" || name == "right" || name == "up" ||
        name == "down") {
        return name;
    }
    // Single letters and digits, and F1 to F20; the parser refuses anything else.
    if (name.size() == 1 || (name.size() <= 3 && name[0] == 'f')) return name;
    return std::nullopt;
}

// Several spellings share one word of chord text: Primary counts as Control, Mod1 as Alt and Mod4
// as Super. An unknown modifier gives nothing, so the caller drops the whole accelerator instead
// of reporting a chord with fewer modifiers. The views returned point to literals and stay valid.
std::optional<std::string_view> modifierWord(std::string_view name) {
    const std::string word = UnicodeText::asciiLowercased(name);
    if (word == "control" || word == "ctrl" || word == "ctl" || word == "primary") return "ctrl";
    if (word == "alt" || word == "mod1") return "opt";
    if (word == "shift" || word == "shft") return "shift";
    if (word == "super" || word == "mod4") return "cmd";
    return std::nullopt;
}

}  // namespace

Sources sourcesFor(std::string_view currentDesktop, std::string_view windowManager) {
    Sources sources;
    const std::string wm = UnicodeText::asciiLowercased(windowManager);
    // Matches anywhere in the name, so "Mutter (Muffin)" answers to both "mutter" and "muffin".
    const auto wmIs = [&wm](std::string_view name) { return wm.find(name) != std::string::npos; };
    // marco and muffin name themselves after the manager they come from ("Mutter (Muffin)").
    const bool mate = names(currentDesktop, "mate") || wmIs("marco");
    const bool cinnamon = names(currentDesktop, "x-cinnamon") || names(currentDesktop, "cinnamon") || wmIs("muffin");
    // The desktop list alone is enough for GNOME, even beside MATE. The window manager's name
    // counts only without MATE, because a marco that also carries "Metacity" in its name would
    // otherwise bring in GNOME's schemas.
    const bool gnome = names(currentDesktop, "gnome") || names(currentDesktop, "gnome-flashback") ||
                       names(currentDesktop, "unity") ||
                       (!mate && (wmIs("metacity") || wmIs("mutter") || wm == "gnome shell"));
    if (mate) {
        add(sources, {"org.mate.Marco.global-keybindings", "org.mate.Marco.window-keybindings",
                      "org.mate.SettingsDaemon.plugins.media-keys"});
    }
    if (cinnamon) {
        add(sources, {"org.cinnamon.desktop.keybindings", "org.cinnamon.desktop.keybindings.wm",
                      "org.cinnamon.desktop.keybindings.media-keys"});
    }
    // Muffin reads Cinnamon's own schemas, not GNOME's.
    if (gnome && !cinnamon) {
        add(sources, {"org.gnome.desktop.wm.keybindings", "org.gnome.settings-daemon.plugins.media-keys"});
    }
    // Independent of the schemas above: a mixed setup, such as an Xfce desktop running metacity,
    // gets both kinds of source.
    sources.xfconf = names(currentDesktop, "xfce") || wm == "xfwm4";
    return sources;
}

std::optional<HotkeyChord> chordOfAccelerator(std::string_view accelerator) {
    std::string text;
    std::string_view rest = accelerator;
    // Each round takes one "<...>" off the front: "<Control><Alt>Left" makes `text` "ctrl+", then
    // "ctrl+opt+", and leaves "Left" in `rest`.
    while (!rest.empty() && rest.front() == '<') {
        const std::size_t close = rest.find('>');
        if (close == std::string_view::npos) return std::nullopt;
        const auto word = modifierWord(rest.substr(1, close - 1));
        if (!word) return std::nullopt;
        text += std::string(*word) + "+";
        rest.remove_prefix(close + 1);
    }
    // An empty `text` means no modifier was read, as in "disabled"; an empty `rest` means
    // modifiers without a key, as in "<Super>".
    if (text.empty() || rest.empty()) return std::nullopt;
    const auto key = keyName(rest);
    if (!key) return std::nullopt;
    // The parser has the last word on names that keyName lets through by length alone: "<Alt>F25"
    // arrives here as "opt+f25".
    return HotkeyParser::tryParse(text + *key);
}

std::vector<std::string> gsettingsAccelerators(std::string_view listing) {
    std::vector<std::string> found;
    for (std::string_view line : pieces(listing, '\n')) {
        // "<schema> <key> <value>": the value starts after the second blank.
        const std::size_t first = line.find(' ');
        // Without a first blank, npos is passed on as it is; first + 1 would wrap to 0 and search
        // the line from its start.
        const std::size_t second = first == std::string_view::npos ? first : line.find(' ', first + 1);
        if (second == std::string_view::npos) continue;
        std::string_view value = line.substr(second + 1);
        // Brackets, commas and a type mark such as "@as" lie outside quotes and are passed over,
        // so a single string and a list need no separate handling.
        for (std::size_t i = 0; i < value.size(); ++i) {
            const char quote = value[i];
            // Either quote opens a string, and only the same character closes it, so an apostrophe
            // inside double quotes is kept as text.
            if (quote != '\'' && quote != '"') continue;
            std::string string;
            std::size_t j = i + 1;
            for (; j < value.size() && value[j] != quote; ++j) {
                // A backslash is dropped and the character after it taken literally, so an escaped
                // quote does not end the string.
                if (value[j] == '\\' && j + 1 < value.size()) ++j;
                string += value[j];
            }
            found.push_back(std::move(string));
            // Puts `i` on the closing quote, and the loop's ++i steps past it; otherwise that
            // quote would open another string. For a string left unclosed, `j` is the value's size
            // and the scan ends.
            i = j;
        }
    }
    return found;
}

std::vector<std::string> xfconfAccelerators(std::string_view listing) {
    struct Branch {
        std::string_view name;
        std::vector<std::string> custom, standard;
    };
    // The order here is the order of the result: accelerators of /commands come before those of
    // /xfwm4.
    std::array<Branch, 2> branches{{{"/commands/", {}, {}}, {"/xfwm4/", {}, {}}}};
    for (std::string_view line : pieces(listing, '\n')) {
        const std::size_t blank = line.find_first_of(" \t");
        // For a line without a blank, `blank` is npos and the whole line is the property.
        const std::string_view property = line.substr(0, blank);
        for (Branch& branch : branches) {
            if (!property.starts_with(branch.name)) continue;
            std::string_view set = property.substr(branch.name.size());
            // For "/commands/custom/<Primary><Alt>t", `set` starts as "custom/<Primary><Alt>t";
            // the slash splits it into the set "custom" and the accelerator "<Primary><Alt>t".
            const std::size_t slash = set.find('/');
            if (slash == std::string_view::npos) continue;
            std::string accelerator(set.substr(slash + 1));
            // Skipped before it is stored: counted as an entry, it would make a custom set look
            // filled and keep the default set from being used.
            if (accelerator == "override") continue;
            set = set.substr(0, slash);
            if (set == "custom") branch.custom.push_back(std::move(accelerator));
            if (set == "default") branch.standard.push_back(std::move(accelerator));
        }
    }
    std::vector<std::string> found;
    for (Branch& branch : branches) {
        // Chosen for each branch by itself: with custom entries under /commands only, the result
        // holds those and the defaults of /xfwm4.
        auto& taken = branch.custom.empty() ? branch.standard : branch.custom;
        found.insert(found.end(), taken.begin(), taken.end());
    }
    return found;
}

std::vector<HotkeyChord> chordsOf(const std::vector<std::string>& accelerators) {
    std::vector<HotkeyChord> chords;
    for (const std::string& accelerator : accelerators) {
        auto chord = chordOfAccelerator(accelerator);
        // Duplicates are found among parsed chords, not texts, so "<Control>l" and "<Primary>L"
        // count once. Accelerators that give no chord are left out.
        if (chord && std::find(chords.begin(), chords.end(), *chord) == chords.end()) chords.push_back(std::move(*chord));
    }
    return chords;
}

}  // namespace qb::DesktopKeybindings
