// doctor: the configuration's findings plus the running app's, as lines and as a payload.
#include "core/cli/CommandRouter.h"
#include "core/cli/ConfigDoctor.h"
#include "core/cli/FileDoctor.h"

namespace qb::CommandRouter {
namespace {

// The name a person reads in the text lines. The JSON keeps every check's own name, which
// scripts match on: the running app's check is "menu-bar" there.
std::string textLabel(const std::string& name) { return name == "menu-bar" ? "tray-app" : name; }

}  // namespace

CommandOutput doctor(const ConfigFile& file, const CommandContext& context) {
    std::vector<DoctorCheck> checks = configDoctor(file.decode());
    // What the lenient reading passed over, line by line, follows the file's own checks.
    std::vector<DoctorCheck> written = fileDoctor(file);
    checks.insert(checks.end(), written.begin(), written.end());
    if (context.controller) {
        // The app answers from its last good copy; the file itself is what the user repairs.
        if (std::optional<std::string> problem = context.controller->configFileProblem()) {
            checks.front() = {"config", DoctorCheck::Status::fail, std::move(*problem)};
        }
        auto more = context.controller->permissionChecks();
        checks.insert(checks.end(), more.begin(), more.end());
    } else {
        checks.push_back(
            {"menu-bar", DoctorCheck::Status::warn, "Quillbay is not running, so hotkeys and tiling are waiting."});
    }

    bool failed = false;
    std::string message;
    JSONValue::Array listed;
    for (const auto& check : checks) {
        std::string status(DoctorCheck::statusText(check.status));
        if (!listed.empty()) message += "\n";
        message += "[" + status + "] " + textLabel(check.name) + ": " + check.detail;
        listed.push_back(JSONValue::Object{{"name", check.name}, {"status", status}, {"detail", check.detail}});
        failed = failed || check.status == DoctorCheck::Status::fail;
    }
    return CommandOutput{failed ? 8 : 0, std::move(message),
                         JSONValue::Object{{"ok", !failed}, {"checks", std::move(listed)}}};
}

}  // namespace qb::CommandRouter
