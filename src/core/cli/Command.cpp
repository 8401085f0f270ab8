// Properties of a parsed command that do not depend on the configuration.
#include "core/cli/Command.h"

#include <type_traits>

namespace qb {

// Answers questions about a command from which variant alternative it holds, without looking at
// its arguments. The three yes-or-no queries test fixed lists, so a new alternative reads as false
// in each until it is added there. words instead chooses its text by type at compile time.
bool Command::isDestructive() const {
    return std::holds_alternative<AppRemove>(value) || std::holds_alternative<HotkeyUnset>(value) ||
           std::holds_alternative<RuleRemove>(value) || std::holds_alternative<SkillUninstall>(value);
}

// Each destructive command is listed here as well. A command missing from this list would reach
// the file without its caller taking the write lock.
bool Command::changesConfig() const {
    return std::holds_alternative<AppAdd>(value) || std::holds_alternative<AppRemove>(value) ||
           std::holds_alternative<HotkeySet>(value) || std::holds_alternative<HotkeyUnset>(value) ||
           std::holds_alternative<RuleAdd>(value) || std::holds_alternative<RuleRemove>(value) ||
           std::holds_alternative<LayoutSave>(value) || std::holds_alternative<SkillInstall>(value) ||
           std::holds_alternative<SkillUninstall>(value);
}

// AppRemove carries a name too but is left out: removeApp resolves it against the configuration
// alone.
bool Command::namesApp() const {
    return std::holds_alternative<HotkeySet>(value) || std::holds_alternative<Tile>(value) ||
           std::holds_alternative<RuleAdd>(value) || std::holds_alternative<RuleRemove>(value);
}

std::string Command::words() const {
    // The decay strips const and the reference from the visited type. Without it no comparison
    // would match, and every command would be called "skill uninstall".
    return std::visit(
        [](const auto& c) -> std::string {
            using T = std::decay_t<decltype(c)>;
            // The closing else has no test and stands for SkillUninstall, the one alternative not
            // named in the chain. A new alternative without its own branch would still compile and
            // take that text.
            if constexpr (std::is_same_v<T, Help>) return "help";
            else if constexpr (std::is_same_v<T, Version>) return "version";
            else if constexpr (std::is_same_v<T, AppAdd>) return "app add";
            else if constexpr (std::is_same_v<T, AppRemove>) return "app remove";
            else if constexpr (std::is_same_v<T, AppList>) return "app list";
            else if constexpr (std::is_same_v<T, HotkeySet>) return "hotkey set";
            else if constexpr (std::is_same_v<T, HotkeyUnset>) return "hotkey unset";
            else if constexpr (std::is_same_v<T, HotkeyList>) return "hotkey list";
            else if constexpr (std::is_same_v<T, Tile>) return "tile";
            else if constexpr (std::is_same_v<T, RuleAdd>) return "rule add";
            else if constexpr (std::is_same_v<T, RuleRemove>) return "rule remove";
            else if constexpr (std::is_same_v<T, LayoutSave>) return "layout save";
            else if constexpr (std::is_same_v<T, LayoutApply>) return "layout apply";
            else if constexpr (std::is_same_v<T, LayoutList>) return "layout list";
            else if constexpr (std::is_same_v<T, ConfigShow>) return "config show";
            else if constexpr (std::is_same_v<T, Apply>) return "apply";
            else if constexpr (std::is_same_v<T, Doctor>) return "doctor";
            else if constexpr (std::is_same_v<T, Ping>) return "ping";
            else if constexpr (std::is_same_v<T, SkillPaths>) return "skill paths";
            else if constexpr (std::is_same_v<T, SkillInstall>) return "skill install";
            else return "skill uninstall";
        },
        value);
}

}  // namespace qb
