// Settings window rules; see SettingsRules.h.
#include "ui/forms/SettingsRules.h"

#include "core/base/UnicodeText.h"
#include "core/hotkey/HotkeyParser.h"

namespace qb::SettingsRules {

// Holds the decisions behind the Settings window as functions without state: text and settings go
// in, and display text or a changed copy comes out. Chords pass through a pair of conversions,
// fieldText() towards the screen and committed() back towards the file. withChord() and value()
// share one field lookup, so a chord row reads and writes the same setting. The caller has to keep
// the returned settings, since its own are not modified.
std::optional<BannerLine> bannerLine(std::string_view banner, bool isSuccess, bool hidingAgentPrompt) {
    if (banner.empty()) return std::nullopt;
    if (hidingAgentPrompt && banner == agentPrompt) return std::nullopt;
    return BannerLine{std::string(banner), isSuccess};
}

std::string_view title(GeneralChord chord) {
    switch (chord) {
        case GeneralChord::arrangeLayer: return "Arrange layer";
        case GeneralChord::newApp: return "New web app";
        case GeneralChord::layout: return "Cycle layouts";
        case GeneralChord::leader: return "Leader key";
    }
    return "";
}

namespace {

// The leader case leaves the switch for the shared return, so a value outside the enum also gets
// leaderKey. The reference points into `general` and lives only as long as it does.
std::string& field(GeneralConfig& general, GeneralChord chord) {
    switch (chord) {
        case GeneralChord::arrangeLayer: return general.arrangeLayerHotkey;
        case GeneralChord::newApp: return general.newAppHotkey;
        case GeneralChord::layout: return general.layoutHotkey;
        case GeneralChord::leader: break;
    }
    return general.leaderKey;
}

}  // namespace

const std::string& value(const GeneralConfig& general, GeneralChord chord) {
    // The cast lets one switch serve reading and writing. It is sound because field() only picks a
    // member, and the result is const again.
    return field(const_cast<GeneralConfig&>(general), chord);
}

GeneralConfig withChord(GeneralConfig general, GeneralChord chord, std::string text) {
    field(general, chord) = std::move(text);
    return general;
}

GeneralConfig withTileHotkey(GeneralConfig general, const std::string& id, std::string text) {
    // An empty text is stored under the id as well; it does not remove the entry.
    general.tileHotkeys[id] = std::move(text);
    return general;
}

std::string committed(std::string_view draft) {
    // A chord typed in the desktop's words (ctrl+alt+super+y) is kept in the file's own.
    if (const std::optional<HotkeyChord> chord = HotkeyParser::tryParse(draft)) return chord->canonical();
    // Text that does not parse is kept rather than rejected, so clearing the field commits an
    // empty string.
    return std::string(UnicodeText::trimmed(draft));
}

std::string fieldText(std::string_view value) {
    if (const std::optional<HotkeyChord> chord = HotkeyParser::tryParse(value)) return chord->typed();
    return std::string(value);
}

std::string placeholder(std::string_view value) { return value.empty() ? "Empty" : fieldText(value); }

bool showsAgentError(const GeneralConfig& general) {
    return general.agentHotkeyEnabled && general.agentCommand.empty();
}

std::string markLetter(std::string_view name) {
    if (name.empty()) return "";
    std::size_t end = 0;
    // Steps over one whole character, which may take several bytes. The name is not trimmed here,
    // so a leading space would become the letter.
    UnicodeText::next(name, end);
    return UnicodeText::uppercased(name.substr(0, end));
}

// The limit itself belongs to the small size: a side of 20 gives 4, anything above it gives 9.
double markRadius(double side) { return side > 20 ? 9 : 4; }
double markLetterSize(double side) { return side > 20 ? 15 : 9; }
// Negative values are raised to 0 first, because the remainder of a negative number is negative in
// C++. So -1 gives 0 and 5 gives 2.
int markTint(int index) { return (index < 0 ? 0 : index) % 3; }

// The detail draft depends on the kind: the bundle identifier for an app hotkey, otherwise the
// address, with the row's detail text standing in when no address is set.
Drafts drafts(const SavedShortcut& row) {
    Drafts result;
    result.name = row.name;
    if (row.kind == SavedShortcutKind::appHotkey) {
        result.detail = row.bundleIdentifier;
    } else {
        result.detail = row.url.value_or(row.detail);
    }
    result.tile = row.tile.value_or("");
    return result;
}

std::string removeTitle(const SavedShortcut& row) {
    if (row.kind == SavedShortcutKind::appHotkey) return "Remove this hotkey?";
    return "Remove " + row.name + "?";
}

std::string removeMessage(const SavedShortcut& row) {
    if (row.kind == SavedShortcutKind::appHotkey) return "This removes the hotkey. The app stays installed.";
    return "This removes the web app and its launcher icon.";
}

}  // namespace qb::SettingsRules
