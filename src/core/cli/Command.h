// One command of the command language with its arguments, exactly as typed. The parser
// produces it; the router performs it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace qb {

struct Command {
    // Commands with arguments. Optional arguments are absent when their option was not given.
    struct AppAdd {
        std::string url;
        std::optional<std::string> name;
        std::optional<std::string> hotkey;
        std::optional<std::string> tile;
        std::optional<std::string> icon;
        std::optional<std::string> css;
        std::optional<std::string> js;
        friend bool operator==(const AppAdd&, const AppAdd&) = default;
    };
    struct AppRemove {
        std::string name;
        friend bool operator==(const AppRemove&, const AppRemove&) = default;
    };
    struct HotkeySet {
        std::string chord;
        std::string target;
        friend bool operator==(const HotkeySet&, const HotkeySet&) = default;
    };
    struct HotkeyUnset {
        std::string chord;
        friend bool operator==(const HotkeyUnset&, const HotkeyUnset&) = default;
    };
    struct Tile {
        std::string target;
        std::string slot;
        std::optional<std::int64_t> display;  // counted from 1
        friend bool operator==(const Tile&, const Tile&) = default;
    };
    struct RuleAdd {
        std::string target;
        std::string tile;
        std::optional<std::int64_t> display;  // counted from 1
        std::optional<std::string> title;
        friend bool operator==(const RuleAdd&, const RuleAdd&) = default;
    };
    struct RuleRemove {
        std::string target;
        friend bool operator==(const RuleRemove&, const RuleRemove&) = default;
    };
    struct LayoutSave {
        std::string name;
        friend bool operator==(const LayoutSave&, const LayoutSave&) = default;
    };
    struct LayoutApply {
        std::string name;
        friend bool operator==(const LayoutApply&, const LayoutApply&) = default;
    };
    struct SkillInstall {
        std::string folder;
        friend bool operator==(const SkillInstall&, const SkillInstall&) = default;
    };
    struct SkillUninstall {
        std::string folder;
        friend bool operator==(const SkillUninstall&, const SkillUninstall&) = default;
    };

    // Commands without arguments.
    struct Help {
        friend bool operator==(const Help&, const Help&) = default;
    };
    struct Version {
        friend bool operator==(const Version&, const Version&) = default;
    };
    struct AppList {
        friend bool operator==(const AppList&, const AppList&) = default;
    };
    struct HotkeyList {
        friend bool operator==(const HotkeyList&, const HotkeyList&) = default;
    };
    struct LayoutList {
        friend bool operator==(const LayoutList&, const LayoutList&) = default;
    };
    struct ConfigShow {
        friend bool operator==(const ConfigShow&, const ConfigShow&) = default;
    };
    struct Apply {
        friend bool operator==(const Apply&, const Apply&) = default;
    };
    struct Doctor {
        friend bool operator==(const Doctor&, const Doctor&) = default;
    };
    struct Ping {
        friend bool operator==(const Ping&, const Ping&) = default;
    };
    struct SkillPaths {
        friend bool operator==(const SkillPaths&, const SkillPaths&) = default;
    };

    // Help comes first, so a default-made command is `help`.
    using Value = std::variant<Help, Version, AppAdd, AppRemove, AppList, HotkeySet, HotkeyUnset, HotkeyList, Tile,
                               RuleAdd, RuleRemove, LayoutSave, LayoutApply, LayoutList, ConfigShow, Apply, Doctor,
                               Ping, SkillPaths, SkillInstall, SkillUninstall>;

    Value value;

    // The case's arguments, or nullptr when the command is another case.
    template <typename Case>
    const Case* get() const {
        return std::get_if<Case>(&value);
    }

    // True exactly for the removing commands: app remove, hotkey unset, rule remove and
    // skill uninstall. They need "--yes" or a confirming answer.
    bool isDestructive() const;

    // True for the commands that can change config.toml: app add and remove, hotkey set and
    // unset, rule add and remove, layout save, skill install and uninstall. Whoever runs one
    // on the file takes the file's write lock first (ConfigWriteLock).
    bool changesConfig() const;
    // Whether the command takes an app argument resolved against the installed apps: hotkey
    // set, tile, rule add and rule remove.
    bool namesApp() const;

    // The command words as typed on the command line ("app add", "config show"), for
    // diagnostics and test output.
    std::string words() const;

    friend bool operator==(const Command&, const Command&) = default;
};

}  // namespace qb
