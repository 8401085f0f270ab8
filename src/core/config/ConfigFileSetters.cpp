// The targeted setters of ConfigFile: each writes one record back through TOMLDocument's
// set, remove and removeTable, so the rest of the file stays as the user wrote it.
#include <algorithm>
#include <set>

#include "core/config/ConfigFile.h"
#include "core/tile/TileKeys.h"

namespace qb {

namespace {

TOMLValue tomlText(std::string_view value) { return TOMLValue::string(std::string(value)); }

TOMLValue tomlTexts(const std::vector<std::string>& values) {
    TOMLValue::Array elements;
    elements.reserve(values.size());
    for (const auto& value : values) elements.push_back(TOMLValue::string(value));
    return TOMLValue::array(std::move(elements));
}

bool hasKey(const TOMLDocument& document, const TOMLPath& table, std::string_view key) {
    return std::any_of(document.nodes.begin(), document.nodes.end(), [&](const TOMLNode& node) {
        const auto* entry = std::get_if<TOMLKey>(&node);
        return entry != nullptr && entry->key == key && entry->table == table;
    });
}

// Sets a key to an optional text that is present and not empty; removes it otherwise.
void setOrRemove(TOMLDocument& document, const TOMLPath& table, std::string_view key,
                 const std::optional<std::string>& value) {
    if (value && !value->empty()) {
        document.set(table, key, tomlText(*value));
    } else {
        document.remove(table, key);
    }
}

// The keys of a table that are not in `wanted`, in document order, each once.
std::vector<std::string> keysOutside(const TOMLDocument& document, const TOMLPath& table,
                                     const std::set<std::string, std::less<>>& wanted) {
    std::vector<std::string> stray;
    for (const auto& [key, value] : document.pairs(table)) {
        if (wanted.count(key) == 0 && std::find(stray.begin(), stray.end(), key) == stray.end()) stray.push_back(key);
    }
    return stray;
}

void writeTileHotkeys(TOMLDocument& document, const std::map<std::string, std::string>& overrides) {
    const TOMLPath table = {"tile_hotkeys"};
    std::set<std::string, std::less<>> ids;
    for (const auto& binding : TileKeys::bindings()) ids.insert(binding.id);
    for (const auto& key : keysOutside(document, table, ids)) document.remove(table, key);
    for (const auto& chord : TileKeys::resolved(overrides)) document.set(table, chord.id, tomlText(chord.chord));
}

}  // namespace

void ConfigFile::setGeneral(const GeneralConfig& general) {
    const TOMLPath table = {"general"};
    document.set({}, "version", TOMLValue::integer(QuillbayVersion::configSchema));
    document.set(table, "launch_at_login", TOMLValue::boolean(general.launchAtLogin));
    document.set(table, "check_for_updates", TOMLValue::boolean(general.checkForUpdates));
    document.set(table, "animate_tiles", TOMLValue::boolean(general.animateTiles));
    document.set(table, "tile_gap", TOMLValue::floating(general.tileGap));
    document.set(table, "window_style", tomlText(rawValue(general.windowChrome)));
    document.set(table, "arrange_layer_hotkey", tomlText(general.arrangeLayerHotkey));
    document.set(table, "agent_hotkey_enabled", TOMLValue::boolean(general.agentHotkeyEnabled));
    document.set(table, "agent_hotkey", tomlText(general.agentHotkey));
    document.set(table, "new_app_hotkey", tomlText(general.newAppHotkey));
    document.set(table, "layout_hotkey", tomlText(general.layoutHotkey));
    document.set(table, "cycle_windows", TOMLValue::boolean(general.cycleWindows));
    document.set(table, "hide_on_repeat", TOMLValue::boolean(general.hideOnRepeat));
    document.set(table, "leader_key", tomlText(general.leaderKey));
    writeTileHotkeys(document, general.tileHotkeys);
    document.set(table, "agent_command", tomlTexts(general.agentCommand));
    document.set(table, "terminal_bundle_id", tomlText(general.terminalBundleIdentifier));
    document.set(table, "auto_tile", TOMLValue::boolean(general.autoTile));
    document.set(table, "onboarding_complete", TOMLValue::boolean(general.onboardingComplete));
}

void ConfigFile::upsertApp(const WebAppRecord& app) {
    const TOMLPath table = {"apps", app.slug};
    const auto& spec = app.spec;
    document.set(table, "url", tomlText(spec.url));
    document.set(table, "name", tomlText(spec.name));
    document.set(table, "bundle_id", tomlText(spec.bundleIdentifier));
    setOrRemove(document, table, "hotkey", spec.hotkey);
    setOrRemove(document, table, "tile", spec.tile);
    // An empty style sheet or script is written only over one the table already holds, so
    // that clearing it takes effect without adding empty keys to every app.
    if (!spec.userCSS.empty() || hasKey(document, table, "user_css")) document.set(table, "user_css", tomlText(spec.userCSS));
    if (!spec.userJS.empty() || hasKey(document, table, "user_js")) document.set(table, "user_js", tomlText(spec.userJS));
    setOrRemove(document, table, "icon", spec.iconPath);
    if (!spec.standardUserAgent || hasKey(document, table, "standard_user_agent")) {
        document.set(table, "standard_user_agent", TOMLValue::boolean(spec.standardUserAgent));
    }
}

void ConfigFile::removeApp(std::string_view slug) { document.removeTable({"apps", std::string(slug)}); }

void ConfigFile::setNativeHotkey(std::string_view chord, std::string_view bundleIdentifier) {
    document.set({"hotkeys"}, chord, TOMLValue::table({{"bundle", tomlText(bundleIdentifier)}}));
}

void ConfigFile::removeNativeHotkey(std::string_view chord) { document.remove({"hotkeys"}, chord); }

void ConfigFile::renameNativeHotkey(std::string_view from, std::string_view to) {
    const TOMLPath table = {"hotkeys"};
    // The reader takes the last entry of a key: its value is the one in force.
    std::optional<TOMLValue> value;
    for (auto& [key, entry] : document.pairs(table)) {
        if (key == to) value = std::move(entry);
    }
    document.rename(table, from, to);
    if (value) document.set(table, to, std::move(*value));
}

void ConfigFile::upsertRule(const TileRule& rule) {
    const TOMLPath table = {"rules", rule.id};
    // A rule that moves from an app's bundle to a web app must lose its old bundle: the bundle
    // wins over `app` when both are present, so keeping it would hide the change.
    if (!rule.bundleIdentifier.empty()) {
        document.set(table, "bundle", tomlText(rule.bundleIdentifier));
    } else {
        document.remove(table, "bundle");
    }
    setOrRemove(document, table, "app", rule.app);
    setOrRemove(document, table, "title", rule.titlePattern);
    document.set(table, "tile", tomlText(rule.tile));
    if (rule.display) {
        document.set(table, "display", TOMLValue::integer(*rule.display));
    } else {
        document.remove(table, "display");
    }
}

void ConfigFile::removeRule(std::string_view id) { document.removeTable({"rules", std::string(id)}); }

void ConfigFile::upsertLayout(const Layout& layout) {
    const TOMLPath table = {"layouts", layout.name};
    std::set<std::string, std::less<>> targets;
    for (const auto& assignment : layout.assignments) targets.insert(assignment.target);
    for (const auto& key : keysOutside(document, table, targets)) document.remove(table, key);
    if (layout.assignments.empty()) {
        document.removeTable(table);
        return;
    }
    for (const auto& assignment : layout.assignments) document.set(table, assignment.target, tomlText(assignment.tile));
}

void ConfigFile::setAgents(const AgentConfig& agents) {
    document.set({"agents"}, "installed", tomlTexts(agents.installed));
    document.set({"agents"}, "custom_folders", tomlTexts(agents.customFolders));
}

}  // namespace qb
