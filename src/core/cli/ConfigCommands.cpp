// config show and apply: the configuration as a whole.
#include <filesystem>
#include <system_error>

#include "core/base/QuillbayError.h"
#include "core/cli/CommandPayloads.h"
#include "core/cli/CommandRouter.h"
#include "core/identity/StableIdentity.h"
#include "core/paths/QuillbayPaths.h"
#include "core/skill/BundledResources.h"
#include "core/web/WebAppBundlePlan.h"
#include "core/web/WebBundleWriter.h"

namespace qb::CommandRouter {

CommandOutput showConfig(const ConfigFile& file, bool payloadWanted) {
    if (!payloadWanted) return CommandOutput{0, file.text()};
    return CommandOutput{0, file.text(), configJSON(file.decode())};
}

void reconcile(const QuillbayConfig& config, const CommandContext& context) {
    std::string appsRoot = QuillbayPaths::appsDirectory(context.folders);
    std::vector<std::uint8_t> icon;
    bool iconLoaded = false;
    // Another program's desktop entry in the way of one app does not hold up the others.
    std::optional<QuillbayError> refused;
    for (const auto& app : config.apps) {
        WebAppBundlePlan plan(app.spec.name, app.slug, app.spec.url, app.spec.bundleIdentifier,
                              StableIdentity::dataStoreIdentifier(app.spec.bundleIdentifier), appsRoot);
        // Anything at the path counts as present, a dangling link too: apply only fills gaps and
        // never looks inside or replaces what is there.
        std::error_code error;
        if (std::filesystem::exists(std::filesystem::symlink_status(plan.bundlePath, error))) continue;
        if (!iconLoaded) {
            icon = BundledResources::fallbackIcon();
            iconLoaded = true;
        }
        try {
            WebBundleWriter::install(plan, context.hostBinary, icon, context.folders);
        } catch (const QuillbayError& error) {
            if (error.code != "config") throw;
            if (!refused) refused = error;
        }
    }
    if (refused) throw *refused;
}

CommandOutput apply(const ConfigFile& file, const CommandContext& context) {
    const QuillbayConfig config = file.decode();
    reconcile(config, context);
    return CommandOutput{0, "Applied config.toml.", configJSON(config)};
}

}  // namespace qb::CommandRouter
