// Where a key repeats in its table the last one counts, so each field keeps what its key said
// last, whatever came before; the tables of apps, rules and layouts are listed by their
// headers, in header order, with every key of their table wherever it stands.
#include "core/config/ConfigDecoder.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <string_view>
#include <unordered_map>
#include <variant>

#include "core/base/QuillbayVersion.h"

namespace qb {

namespace {

// Key names are compared with every key read: a comparison of known length stays inline.
template <std::size_t N>
bool is(std::string_view key, const char (&name)[N]) {
    return key.size() == N - 1 && std::memcmp(key.data(), name, N - 1) == 0;
}

// Two table paths: mostly two short names each, compared without a call per name.
bool sameTable(const TOMLPath& a, const TOMLPath& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = a.size(); i-- > 0;) {
        if (!std::equal(a[i].begin(), a[i].end(), b[i].begin(), b[i].end())) return false;
    }
    return true;
}

const std::string* textOf(const TOMLValue& value) { return value.asString(); }

// The text of `value`, or nothing when it is not text.
std::optional<std::string> optionalText(const TOMLValue& value) {
    if (const auto* text = textOf(value)) return *text;
    return std::nullopt;
}

// The text elements of an array in order; other elements are dropped, other values give none.
std::vector<std::string> textsOf(const TOMLValue& value) {
    std::vector<std::string> result;
    if (const auto* elements = value.asArray()) {
        for (const auto& element : *elements) {
            if (const auto* text = element.asString()) result.push_back(*text);
        }
    }
    return result;
}

// A text field with a default: the value when it is text, else the default.
void setText(std::string& field, const TOMLValue& value, const std::string& fallback) {
    const auto* text = textOf(value);
    field = text ? *text : fallback;
}

void setTruth(bool& field, const TOMLValue& value, bool fallback) {
    const auto* truth = value.asBool();
    field = truth ? *truth : fallback;
}

// [apps.<slug>]: the fields decode() gives a web app. The name and the bundle identifier
// fall back on the slug, which is known only when the record is made.
struct AppTable {
    std::string slug;
    std::uint32_t headers = 0;
    WebAppSpec spec;
    bool hasURL = false;
    bool hasName = false;
    bool hasBundle = false;

    void take(std::string_view key, const TOMLValue& value) {
        if (is(key, "url")) {
            hasURL = textOf(value) != nullptr;
            setText(spec.url, value, "");
        } else if (is(key, "name")) {
            hasName = textOf(value) != nullptr;
            setText(spec.name, value, "");
        } else if (is(key, "bundle_id")) {
            hasBundle = textOf(value) != nullptr;
            setText(spec.bundleIdentifier, value, "");
        } else if (is(key, "hotkey")) {
            spec.hotkey = optionalText(value);
        } else if (is(key, "tile")) {
            spec.tile = optionalText(value);
        } else if (is(key, "user_css")) {
            setText(spec.userCSS, value, "");
        } else if (is(key, "user_js")) {
            setText(spec.userJS, value, "");
        } else if (is(key, "icon")) {
            spec.iconPath = optionalText(value);
        } else if (is(key, "standard_user_agent")) {
            setTruth(spec.standardUserAgent, value, true);
        }
    }

    // Apps without a url are left out.
    bool usable() const { return hasURL && !spec.url.empty(); }

    WebAppRecord record() const& {
        WebAppRecord app{slug, spec};
        complete(app);
        return app;
    }
    WebAppRecord record() && {
        WebAppRecord app{slug, std::move(spec)};
        complete(app);
        return app;
    }

private:
    void complete(WebAppRecord& app) const {
        if (!hasName) app.spec.name = app.slug;
        if (!hasBundle) app.spec.bundleIdentifier = "app.quillbay.web." + app.slug;
    }
};

// [rules.<id>]: rules without a text tile are left out.
struct RuleTable {
    TileRule rule;
    std::uint32_t headers = 0;
    bool hasTile = false;

    void take(std::string_view key, const TOMLValue& value) {
        if (is(key, "bundle")) {
            setText(rule.bundleIdentifier, value, "");
        } else if (is(key, "app")) {
            rule.app = optionalText(value);
        } else if (is(key, "title")) {
            rule.titlePattern = optionalText(value);
        } else if (is(key, "tile")) {
            hasTile = textOf(value) != nullptr;
            setText(rule.tile, value, "");
        } else if (is(key, "display")) {
            rule.display = value.intValue();
        }
    }
};

// [layouts.<name>]: every text value, repeats included, in file order.
struct LayoutTable {
    Layout layout;
    std::uint32_t headers = 0;

    void take(std::string_view key, const TOMLValue& value) {
        if (const auto* tile = textOf(value)) layout.assignments.push_back({std::string(key), *tile});
    }
};

// The tables of one kind named by a second path component ([apps.<slug>], ...): each kept
// once, at an address that stays good, and listed once per header, in header order.
template <typename Table>
class NamedTables {
public:
    Table& table(const std::string& name) {
        const auto [found, added] = index_.try_emplace(name, nullptr);
        if (added) {
            found->second = &tables_.emplace_back();
            named(*found->second, name);
        }
        return *found->second;
    }

    Table& header(const std::string& name) {
        Table& listed = table(name);
        order_.push_back(&listed);
        ++listed.headers;
        return listed;
    }

    std::size_t listed() const { return order_.size(); }

    // `make(table)` for each header in order; at its last header a table is handed over as it is.
    template <typename Make>
    void each(Make&& make) {
        for (Table* table : order_) {
            if (--table->headers == 0) {
                make(std::move(*table));
            } else {
                make(static_cast<const Table&>(*table));
            }
        }
    }

private:
    static void named(AppTable& table, const std::string& name) { table.slug = name; }
    static void named(RuleTable& table, const std::string& name) { table.rule.id = name; }
    static void named(LayoutTable& table, const std::string& name) { table.layout.name = name; }

    std::deque<Table> tables_;
    std::unordered_map<std::string, Table*> index_;
    std::vector<Table*> order_;
};

}  // namespace

struct ConfigDecoder::State {
    void header(const TOMLPath& path) {
        if (path.size() != 2) return;
        // The keys that follow are mostly this table's.
        if (is(path[0], "apps")) {
            target_ = &apps_.header(path[1]);
        } else if (is(path[0], "rules")) {
            target_ = &rules_.header(path[1]);
        } else if (is(path[0], "layouts")) {
            target_ = &layouts_.header(path[1]);
        } else {
            return;
        }
        targetPath_ = path;
    }

    void key(const TOMLKey& key) {
        // Keys come in runs of one table: the table is worked out once per run.
        if (!target_ || !sameTable(key.table, targetPath_)) {
            target_ = targetOf(key.table);
            targetPath_ = key.table;
        }
        std::visit([&](auto target) { take(target, key); }, *target_);
    }

    QuillbayConfig result() && {
        QuillbayConfig config;
        config.version = version_.value_or(QuillbayVersion::configSchema);
        config.general = std::move(general_);
        config.general.windowChrome = parseWindowChrome(windowStyle_);
        config.apps.reserve(apps_.listed());
        apps_.each([&](auto&& table) {
            if (table.usable()) config.apps.push_back(std::forward<decltype(table)>(table).record());
        });
        config.hotkeys = std::move(hotkeys_);
        rules_.each([&](auto&& table) {
            if (table.hasTile) config.rules.push_back(std::forward<decltype(table)>(table).rule);
        });
        layouts_.each([&](auto&& table) { config.layouts.push_back(std::forward<decltype(table)>(table).layout); });
        config.agents = std::move(agents_);
        return config;
    }

    struct Root {};
    struct General {};
    struct TileHotkeys {};
    struct Hotkeys {};
    struct Agents {};
    struct Other {};
    // Where the keys of a table go; the named tables by address.
    using Target =
        std::variant<Root, General, TileHotkeys, Hotkeys, Agents, Other, AppTable*, RuleTable*, LayoutTable*>;

    Target targetOf(const TOMLPath& table) {
        if (table.empty()) return Root{};
        if (table.size() == 1) {
            if (is(table[0], "general")) return General{};
            if (is(table[0], "tile_hotkeys")) return TileHotkeys{};
            if (is(table[0], "hotkeys")) return Hotkeys{};
            if (is(table[0], "agents")) return Agents{};
            return Other{};
        }
        if (table.size() == 2) {
            if (is(table[0], "apps")) return &apps_.table(table[1]);
            if (is(table[0], "rules")) return &rules_.table(table[1]);
            if (is(table[0], "layouts")) return &layouts_.table(table[1]);
        }
        return Other{};
    }

    void take(Root, const TOMLKey& key) {
        // Only the first version key counts, even when it gives no integer.
        if (is(key.key, "version") && !version_) version_ = key.value.intValue().value_or(QuillbayVersion::configSchema);
    }

    void take(General, const TOMLKey& key) {
        static const GeneralConfig defaults;
        GeneralConfig& g = general_;
        const std::string_view name = key.key;
        const TOMLValue& value = key.value;
        if (is(name, "launch_at_login")) {
            setTruth(g.launchAtLogin, value, defaults.launchAtLogin);
        } else if (is(name, "check_for_updates")) {
            setTruth(g.checkForUpdates, value, defaults.checkForUpdates);
        } else if (is(name, "animate_tiles")) {
            setTruth(g.animateTiles, value, defaults.animateTiles);
        } else if (is(name, "tile_gap")) {
            g.tileGap = defaults.tileGap;
            if (const auto* integer = value.asInteger()) g.tileGap = static_cast<double>(*integer);
            if (const auto* floating = value.asDouble()) g.tileGap = *floating;
        } else if (is(name, "window_style")) {
            windowStyle_ = optionalText(value);
        } else if (is(name, "arrange_layer_hotkey")) {
            setText(g.arrangeLayerHotkey, value, defaults.arrangeLayerHotkey);
        } else if (is(name, "agent_hotkey_enabled")) {
            setTruth(g.agentHotkeyEnabled, value, defaults.agentHotkeyEnabled);
        } else if (is(name, "agent_hotkey")) {
            setText(g.agentHotkey, value, defaults.agentHotkey);
        } else if (is(name, "new_app_hotkey")) {
            setText(g.newAppHotkey, value, defaults.newAppHotkey);
        } else if (is(name, "layout_hotkey")) {
            setText(g.layoutHotkey, value, defaults.layoutHotkey);
        } else if (is(name, "cycle_windows")) {
            setTruth(g.cycleWindows, value, defaults.cycleWindows);
        } else if (is(name, "hide_on_repeat")) {
            setTruth(g.hideOnRepeat, value, defaults.hideOnRepeat);
        } else if (is(name, "leader_key")) {
            setText(g.leaderKey, value, defaults.leaderKey);
        } else if (is(name, "agent_command")) {
            g.agentCommand = textsOf(value);
        } else if (is(name, "terminal_bundle_id")) {
            setText(g.terminalBundleIdentifier, value, defaults.terminalBundleIdentifier);
        } else if (is(name, "auto_tile")) {
            setTruth(g.autoTile, value, defaults.autoTile);
        } else if (is(name, "onboarding_complete")) {
            setTruth(g.onboardingComplete, value, defaults.onboardingComplete);
        }
    }

    void take(TileHotkeys, const TOMLKey& key) {
        if (const auto* chord = textOf(key.value)) general_.tileHotkeys[key.key] = *chord;
    }

    void take(Hotkeys, const TOMLKey& key) {
        if (const auto* bundle = textOf(key.value)) {
            hotkeys_.push_back({key.key, *bundle});
            return;
        }
        const auto* entries = key.value.asTable();
        if (entries == nullptr) return;
        for (const auto& [name, value] : *entries) {
            if (name != "bundle") continue;
            // Only the first bundle entry counts.
            if (const auto* bundle = textOf(value)) hotkeys_.push_back({key.key, *bundle});
            break;
        }
    }

    void take(Agents, const TOMLKey& key) {
        if (is(key.key, "installed")) {
            agents_.installed = textsOf(key.value);
        } else if (is(key.key, "custom_folders")) {
            agents_.customFolders = textsOf(key.value);
        }
    }

    void take(Other, const TOMLKey&) {}

    template <typename Table>
    void take(Table* table, const TOMLKey& key) {
        table->take(key.key, key.value);
    }

    std::optional<std::int64_t> version_;
    GeneralConfig general_;
    std::optional<std::string> windowStyle_;
    std::vector<NativeHotkey> hotkeys_;
    AgentConfig agents_;
    NamedTables<AppTable> apps_;
    NamedTables<RuleTable> rules_;
    NamedTables<LayoutTable> layouts_;
    std::optional<Target> target_;
    TOMLPath targetPath_;
};

ConfigDecoder::ConfigDecoder() : state_(std::make_unique<State>()) {}
ConfigDecoder::~ConfigDecoder() = default;

void ConfigDecoder::take(const TOMLNode& node) {
    if (const auto* key = std::get_if<TOMLKey>(&node)) {
        state_->key(*key);
    } else if (const auto* header = std::get_if<TOMLHeader>(&node)) {
        state_->header(header->path);
    }
}

void ConfigDecoder::take(const TOMLStatement& statement) {
    if (statement.isHeader) {
        state_->header(statement.header.path);
    } else {
        state_->key(statement.key);
    }
}

QuillbayConfig ConfigDecoder::result() && { return std::move(*state_).result(); }

}  // namespace qb
