// ConfigFile::decode: the schema of config.toml read leniently, field by field.
#include <map>

#include "core/config/ConfigFile.h"

namespace qb {

namespace {

// The keys of every table in one pass, so that decoding stays linear in large files.
class TableIndex {
public:
    // Groups the keys by full table path, so keys of [apps.mail] and [apps] land in separate
    // lists. The lists hold pointers into `document.nodes`: the document must outlive the index
    // and keep its nodes unchanged while the index is in use.
    explicit TableIndex(const TOMLDocument& document) {
        for (const auto& node : document.nodes) {
            if (const auto* key = std::get_if<TOMLKey>(&node)) tables_[key->table].push_back(key);
        }
    }

    // Keys of exactly this table in document order.
    const std::vector<const TOMLKey*>& keys(const TOMLPath& table) const {
        // A table without keys has no entry in the map; the shared empty list lets the method
        // still return a reference, and callers can loop over it without a check.
        static const std::vector<const TOMLKey*> none;
        const auto found = tables_.find(table);
        return found == tables_.end() ? none : found->second;
    }

private:
    std::map<TOMLPath, std::vector<const TOMLKey*>> tables_;
};

// The last value of each key of one table: where a key repeats, the last one counts.
class Table {
public:
    Table(const TableIndex& index, const TOMLPath& path) {
        // The index gives keys in document order, so plain assignment lets a later one replace an
        // earlier: `tile_gap = 4` followed by `tile_gap = 9` leaves 9.
        for (const auto* key : index.keys(path)) values_[key->key] = &key->value;
    }

    const TOMLValue* value(const std::string& key) const {
        const auto found = values_.find(key);
        return found == values_.end() ? nullptr : found->second;
    }

    // A wrongly typed value counts as missing: `auto_tile = "yes"` gives the fallback. The type is
    // checked only on the last value of a repeated key, so an earlier valid one is not revived.
    bool boolean(const std::string& key, bool fallback) const {
        const auto* found = value(key);
        return found != nullptr && found->asBool() != nullptr ? *found->asBool() : fallback;
    }

    // None for both a missing key and a value that is not text. An empty text is returned as
    // present, so a caller that needs content must test for it.
    std::optional<std::string> text(const std::string& key) const {
        const auto* found = value(key);
        if (found == nullptr || found->asString() == nullptr) return std::nullopt;
        return *found->asString();
    }

    // The fallback does not replace an empty text: `name = ""` stays empty.
    std::string text(const std::string& key, const std::string& fallback) const { return text(key).value_or(fallback); }

    // The text elements of an array in order; other elements are dropped, other values give none.
    std::vector<std::string> texts(const std::string& key) const {
        std::vector<std::string> result;
        const auto* found = value(key);
        if (found == nullptr || found->asArray() == nullptr) return result;
        for (const auto& element : *found->asArray()) {
            if (const auto* entry = element.asString()) result.push_back(*entry);
        }
        return result;
    }

private:
    std::map<std::string, const TOMLValue*> values_;
};

// Second components of the two-component headers under `parent`, in header order.
std::vector<std::string> childNames(const TOMLDocument& document, const std::string& parent) {
    std::vector<std::string> names;
    for (const auto& path : document.headers({parent})) names.push_back(path[1]);
    return names;
}

// Reads the keys outside any table straight from the index, because Table would give the last
// version key rather than the first.
std::int64_t decodeVersion(const TableIndex& index) {
    for (const auto* key : index.keys({})) {
        if (key->key != "version") continue;
        // Only the first version key counts, even when it gives no integer.
        return key->value.intValue().value_or(QuillbayVersion::configSchema);
    }
    return QuillbayVersion::configSchema;
}

// Each field's fallback is the value a fresh GeneralConfig holds, so the defaults live in that
// type alone. The key names must match those setGeneral writes, or a saved setting would not be
// read back.
GeneralConfig decodeGeneral(const TableIndex& index) {
    const Table table(index, {"general"});
    GeneralConfig general;
    general.launchAtLogin = table.boolean("launch_at_login", general.launchAtLogin);
    general.checkForUpdates = table.boolean("check_for_updates", general.checkForUpdates);
    general.animateTiles = table.boolean("animate_tiles", general.animateTiles);
    // Both number forms are accepted: `tile_gap = 8` gives 8.0 and `tile_gap = 8.5` gives 8.5. Any
    // other type leaves the default.
    if (const auto* gap = table.value("tile_gap")) {
        if (const auto* integer = gap->asInteger()) general.tileGap = static_cast<double>(*integer);
        if (const auto* floating = gap->asDouble()) general.tileGap = *floating;
    }
    general.windowChrome = parseWindowChrome(table.text("window_style"));
    general.arrangeLayerHotkey = table.text("arrange_layer_hotkey", general.arrangeLayerHotkey);
    general.agentHotkeyEnabled = table.boolean("agent_hotkey_enabled", general.agentHotkeyEnabled);
    general.agentHotkey = table.text("agent_hotkey", general.agentHotkey);
    general.newAppHotkey = table.text("new_app_hotkey", general.newAppHotkey);
    general.layoutHotkey = table.text("layout_hotkey", general.layoutHotkey);
    general.cycleWindows = table.boolean("cycle_windows", general.cycleWindows);
    general.hideOnRepeat = table.boolean("hide_on_repeat", general.hideOnRepeat);
    general.leaderKey = table.text("leader_key", general.leaderKey);
    // `texts` takes no fallback, so a missing key or a value that is not an array gives an empty
    // list.
    general.agentCommand = table.texts("agent_command");
    general.terminalBundleIdentifier = table.text("terminal_bundle_id", general.terminalBundleIdentifier);
    general.autoTile = table.boolean("auto_tile", general.autoTile);
    general.onboardingComplete = table.boolean("onboarding_complete", general.onboardingComplete);
    // Bypasses Table: a repeated key takes its last text value, and a later value of another type
    // does not displace it. Ids are not checked here; writeTileHotkeys drops unknown ones on
    // saving.
    for (const auto* key : index.keys({"tile_hotkeys"})) {
        if (const auto* chord = key->value.asString()) general.tileHotkeys[key->key] = *chord;
    }
    return general;
}

std::vector<WebAppRecord> decodeApps(const TOMLDocument& document, const TableIndex& index) {
    std::vector<WebAppRecord> apps;
    for (const auto& slug : childNames(document, "apps")) {
        const Table table(index, {"apps", slug});
        auto url = table.text("url");
        // The url is the one required key; without it the whole app is skipped, whatever else its
        // table holds.
        if (!url || url->empty()) continue;
        WebAppSpec spec;
        spec.url = std::move(*url);
        spec.name = table.text("name", slug);
        // The default is built from the slug: `mail` gives `app.quillbay.web.mail`.
        spec.bundleIdentifier = table.text("bundle_id", "app.quillbay.web." + slug);
        spec.hotkey = table.text("hotkey");
        spec.tile = table.text("tile");
        spec.userCSS = table.text("user_css", "");
        spec.userJS = table.text("user_js", "");
        spec.iconPath = table.text("icon");
        // Must stay true when absent: upsertApp leaves the key out for a true value unless the
        // table already has it.
        spec.standardUserAgent = table.boolean("standard_user_agent", true);
        apps.push_back(WebAppRecord{slug, std::move(spec)});
    }
    return apps;
}

// Accepts two forms, `chord = "id"` and `chord = { bundle = "id" }`; setNativeHotkey writes the
// second. Entries keep document order, and a chord that repeats gives one entry for each usable
// value.
std::vector<NativeHotkey> decodeHotkeys(const TableIndex& index) {
    std::vector<NativeHotkey> hotkeys;
    for (const auto* key : index.keys({"hotkeys"})) {
        if (const auto* bundle = key->value.asString()) {
            hotkeys.push_back({key->key, *bundle});
            continue;
        }
        const auto* entries = key->value.asTable();
        if (entries == nullptr) continue;
        for (const auto& [name, value] : *entries) {
            if (name != "bundle") continue;
            // Only the first bundle entry counts.
            if (const auto* bundle = value.asString()) hotkeys.push_back({key->key, *bundle});
            // Stops even when that first bundle was not text, in which case the chord gives no
            // entry.
            break;
        }
    }
    return hotkeys;
}

std::vector<TileRule> decodeRules(const TOMLDocument& document, const TableIndex& index) {
    std::vector<TileRule> rules;
    for (const auto& id : childNames(document, "rules")) {
        const Table table(index, {"rules", id});
        auto tile = table.text("tile");
        // Only a missing or wrongly typed tile drops the rule; an empty text passes, unlike an
        // app's url.
        if (!tile) continue;
        std::optional<std::int64_t> display;
        if (const auto* value = table.value("display")) display = value->intValue();
        // A missing bundle becomes an empty text, the same value for which upsertRule removes the
        // key, so reading and writing agree.
        rules.push_back(TileRule{id, table.text("bundle", ""), table.text("app"), table.text("title"),
                                 std::move(*tile), display});
    }
    return rules;
}

std::vector<Layout> decodeLayouts(const TOMLDocument& document, const TableIndex& index) {
    std::vector<Layout> layouts;
    for (const auto& name : childNames(document, "layouts")) {
        Layout layout{name, {}};
        for (const auto* key : index.keys({"layouts", name})) {
            if (const auto* tile = key->value.asString()) layout.assignments.push_back({key->key, *tile});
        }
        // Added even when no key held a text, so a bare [layouts.work] header decodes to a layout
        // without assignments.
        layouts.push_back(std::move(layout));
    }
    return layouts;
}

}  // namespace

QuillbayConfig ConfigFile::decode() const {
    // Built once and shared by all the decoders below. Its pointers reach into this object's
    // document, while the returned configuration holds its own copies.
    const TableIndex index(document);
    const Table agents(index, {"agents"});
    // The values are matched by position, so their order must follow the fields of QuillbayConfig.
    return QuillbayConfig{
        decodeVersion(index),
        decodeGeneral(index),
        decodeApps(document, index),
        decodeHotkeys(index),
        decodeRules(document, index),
        decodeLayouts(document, index),
        AgentConfig{agents.texts("installed"), agents.texts("custom_folders")},
    };
}

}  // namespace qb
