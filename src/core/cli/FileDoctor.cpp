// What the lenient reading of config.toml passes over; see FileDoctor.h.
#include "core/cli/FileDoctor.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "core/hotkey/HotkeyParser.h"
#include "core/tile/TileKeys.h"
#include "core/tile/TileSlot.h"

namespace qb {
namespace {

using Status = DoctorCheck::Status;

// The keys takes() accepts under [general]. A setting that is missing here is reported as not
// read, so a new one has to be added and the array size raised with it; a size larger than the
// list would leave empty names at the end, and those would match an empty key.
constexpr std::array<std::string_view, 17> kGeneralKeys = {
    "launch_at_login", "check_for_updates", "animate_tiles",  "tile_gap",         "window_style",
    "arrange_layer_hotkey", "agent_hotkey_enabled", "agent_hotkey", "new_app_hotkey", "layout_hotkey",
    "cycle_windows",   "hide_on_repeat",    "leader_key",     "agent_command",    "terminal_bundle_id",
    "auto_tile",       "onboarding_complete",
};
// The settings of [general] whose value is a chord. checkKey consults this list only after takes()
// has accepted the key, so each name must stand in kGeneralKeys as well.
constexpr std::array<std::string_view, 4> kGeneralChords = {"arrange_layer_hotkey", "agent_hotkey", "new_app_hotkey",
                                                            "layout_hotkey"};
constexpr std::array<std::string_view, 9> kAppKeys = {"url",     "name",    "bundle_id", "hotkey", "tile",
                                                      "user_css", "user_js", "icon",      "standard_user_agent"};
constexpr std::array<std::string_view, 5> kRuleKeys = {"bundle", "app", "title", "tile", "display"};
constexpr std::array<std::string_view, 2> kAgentKeys = {"installed", "custom_folders"};

template <std::size_t N>
bool among(const std::array<std::string_view, N>& names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Joins the parts with dots, as a header shows them: the path {"rules", "mail"} gives
// "rules.mail", and an empty path gives an empty text.
std::string tableName(const TOMLPath& path) {
    std::string name;
    for (const std::string& part : path) name += (name.empty() ? "" : ".") + part;
    return name;
}

std::string at(long line) { return "Line " + std::to_string(line) + ": "; }

// Whether Quillbay reads a table of this path at all: the seven tables, and one level of named
// tables under apps, rules and layouts (their parents only group them).
bool knownTable(const TOMLPath& path) {
    // The empty path stands for the keys at the top of the document, before any table header.
    if (path.empty()) return true;
    const std::string& top = path[0];
    if (path.size() == 1) {
        return top == "general" || top == "tile_hotkeys" || top == "apps" || top == "hotkeys" || top == "rules" ||
               top == "layouts" || top == "agents";
    }
    // So [apps.mail] is known, while [general.mail] and [apps.mail.extra] are not.
    return path.size() == 2 && (top == "apps" || top == "rules" || top == "layouts");
}

// Whether the table at `path` takes the key; tables whose keys are names (hotkeys, layouts) take
// any.
bool takes(const TOMLPath& path, std::string_view key) {
    // An empty path has no path[0], so this case must be settled before the next line.
    if (path.empty()) return key == "version";
    const std::string& top = path[0];
    if (path.size() == 1) {
        if (top == "general") return among(kGeneralKeys, key);
        if (top == "tile_hotkeys") {
            const auto& bindings = TileKeys::bindings();
            return std::any_of(bindings.begin(), bindings.end(), [key](const auto& b) { return b.id == key; });
        }
        if (top == "hotkeys") return true;
        if (top == "agents") return among(kAgentKeys, key);
        return false;  // apps, rules and layouts hold only named tables
    }
    if (top == "apps") return among(kAppKeys, key);
    if (top == "rules") return among(kRuleKeys, key);
    // Relies on checkKey having called knownTable first: a path that gets this far has two parts
    // and starts with apps, rules or layouts.
    return top == "layouts";
}

// Checks one key in two stages: first whether its table takes it, then whether its chord or tile
// reads. A key that is not taken gets a single warning and its value is not looked at.
void checkKey(const TOMLKey& key, std::vector<DoctorCheck>& checks) {
    const TOMLPath& table = key.table;
    if (!knownTable(table)) return;  // told once, at its header
    if (!takes(table, key.key)) {
        const std::string where = table.empty() ? "at the top of config.toml" : "in [" + tableName(table) + "]";
        // A key that itself reads as a chord, such as ctrl+alt+super+m written under [general], is
        // a hotkey in the wrong table, so the warning also names the table it belongs in.
        if (HotkeyParser::tryParse(key.key)) {
            checks.push_back({"config", Status::warn,
                              at(key.line) + "The hotkey " + key.key + " is " + where +
                                  ", where it is not read: hotkeys go under [hotkeys]."});
        } else {
            checks.push_back({"config", Status::warn, at(key.line) + key.key + " is " + where + ", where it is not read."});
        }
        return;
    }
    // Null when the value is not a string; the value checks below are then skipped.
    const std::string* text = key.value.asString();
    const bool chordKey = (table == TOMLPath{"hotkeys"}) ||
                          (table == TOMLPath{"general"} && among(kGeneralChords, key.key));
    // Under [hotkeys] the key is the chord, so the key is parsed; under [general] the key is a
    // fixed name and the chord is its value.
    if (table == TOMLPath{"hotkeys"}) {
        if (!HotkeyParser::tryParse(key.key)) {
            checks.push_back({"hotkey", Status::fail, at(key.line) + "Hotkey " + key.key + " could not be read."});
        }
    } else if (chordKey && text && !HotkeyParser::tryParse(*text)) {
        checks.push_back({"hotkey", Status::fail, at(key.line) + "Hotkey " + *text + " could not be read."});
    }
    // In a layout table the value of every key is a tile, in a rule table only that of "tile". The
    // tile of an app is left out because configDoctor already reports it under the app's slug. The
    // size test comes first, as table may be empty.
    const bool tileKey = table.size() == 2 && (table[0] == "layouts" || (table[0] == "rules" && key.key == "tile"));
    if (tileKey && text && !parseTileSlot(*text)) {
        checks.push_back({tableName(table), Status::fail, at(key.line) + "Unknown tile " + *text + "."});
    }
}

}  // namespace

std::vector<DoctorCheck> fileDoctor(const ConfigFile& file) {
    std::vector<DoctorCheck> checks;
    // One pass over the nodes keeps the findings in document order; a node that is neither a
    // header nor a key is passed over.
    for (const TOMLNode& node : file.document.nodes) {
        if (const auto* header = std::get_if<TOMLHeader>(&node)) {
            // A table that is not read is reported here, at its header, and checkKey then stays
            // silent about its keys, so a whole unknown table costs one warning.
            if (header->line > 0 && !knownTable(header->path)) {
                checks.push_back({"config", Status::warn,
                                  at(header->line) + "Quillbay does not read a table [" + tableName(header->path) + "]."});
            }
        } else if (const auto* key = std::get_if<TOMLKey>(&node); key && key->line > 0) {
            checkKey(*key, checks);
        }
    }
    return checks;
}

}  // namespace qb
