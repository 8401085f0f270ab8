// skill paths, skill install and skill uninstall: the skill file in agent folders, and the
// [agents] list of where it was installed.
#include <algorithm>
#include <filesystem>
#include <system_error>

#include "core/cli/CommandRouter.h"
#include "core/skill/SkillFiles.h"
#include "core/skill/SkillPaths.h"

namespace qb::CommandRouter {

CommandOutput skillPaths(const ConfigFile& file, const CommandContext& context) {
    std::vector<std::string> folders = context.manifestFolders;
    QuillbayConfig config = file.decode();
    folders.insert(folders.end(), config.agents.customFolders.begin(), config.agents.customFolders.end());

    auto exists = [](const std::string& path) {
        std::error_code error;
        return std::filesystem::exists(path, error);
    };
    std::string message;
    JSONValue::Array listed;
    for (const auto& location : SkillPaths::classify(folders, context.folders.home, exists)) {
        if (!message.empty() || !listed.empty()) message += "\n";
        message += (location.present ? "found\t" : "missing\t") + location.folder;
        listed.push_back(JSONValue::Object{{"folder", location.folder}, {"present", location.present}});
    }
    return CommandOutput{0, std::move(message), JSONValue::Object{{"folders", std::move(listed)}}};
}

CommandOutput installSkill(const std::string& folder, ConfigFile& file, const CommandContext& context) {
    SkillFiles::install(context.skillText, SkillPaths::expand(folder, context.folders.home));

    QuillbayConfig config = file.decode();
    auto& installed = config.agents.installed;
    if (std::find(installed.begin(), installed.end(), folder) == installed.end()) {
        installed.push_back(folder);
        file.setAgents(config.agents);
    }
    return CommandOutput{0, "Installed the Quillbay skill in " + folder + ".",
                         JSONValue::Object{{"folder", folder}}};
}

CommandOutput uninstallSkill(const std::string& folder, ConfigFile& file, const CommandContext& context) {
    std::string expanded = SkillPaths::expand(folder, context.folders.home);
    SkillFiles::uninstall(expanded);

    // Every entry that led to the file just removed goes, however it was written (~/.x, the
    // expanded path, ~/.x/ or ~/.x/quillbay), so the list never names a file that is gone.
    std::string removedFile = SkillPaths::skillFile(expanded);
    QuillbayConfig config = file.decode();
    auto& installed = config.agents.installed;
    std::erase_if(installed, [&](const std::string& entry) {
        return entry == folder || SkillPaths::skillFile(SkillPaths::expand(entry, context.folders.home)) == removedFile;
    });
    file.setAgents(config.agents);
    return CommandOutput{0, "Removed the Quillbay skill from " + folder + ".",
                         JSONValue::Object{{"folder", folder}}};
}

}  // namespace qb::CommandRouter
