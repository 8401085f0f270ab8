// config show and apply: the configuration as a whole.
#include <filesystem>
#include <system_error>

#include "core/base/QuillbayError.h"
#include "core/cli/CommandPayloads.h"
#include "core/cli/CommandRouter.h"
#include "core/identity/StableIdentity.h"
#include "core/paths/CreatedPaths.h"
#include "core/paths/QuillbayPaths.h"
#include "core/skill/BundledResources.h"
#include "core/web/DesktopRegistration.h"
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
    std::error_code probe;
    // As install: only with a host program and a home is a bundle registered, so only then can
    // another program's entry stand in its way.
    const bool registers =
        context.hostBinary && std::filesystem::exists(*context.hostBinary, probe) && !context.folders.home.empty();
    // Another program's desktop entry in the way of one app does not hold up the others.
    std::optional<QuillbayError> refused;
    for (const auto& app : config.apps) {
        WebAppBundlePlan plan(app.spec.name, app.slug, app.spec.url, app.spec.bundleIdentifier,
                              StableIdentity::dataStoreIdentifier(app.spec.bundleIdentifier), appsRoot);
        // Anything at the path counts as present, a dangling link too: apply only fills gaps and
        // never looks inside or replaces what is there. It still says when another program's
        // entry has the app's id, so that "Applied" never stands for a web app the launcher
        // cannot show.
        std::error_code error;
        if (std::filesystem::exists(std::filesystem::symlink_status(plan.bundlePath, error))) {
            try {
                if (registers) DesktopRegistration::requireFreeId(context.folders, plan.bundleIdentifier);
            } catch (const QuillbayError& failure) {
                if (!refused) refused = failure;
            }
            continue;
        }
        if (!iconLoaded) {
            icon = BundledResources::fallbackIcon();
            iconLoaded = true;
        }
        // Each web app whole or not at all: a bundle that could not be finished is taken back,
        // so that the next apply writes it again instead of passing it over as present.
        CreatedPaths made;
        try {
            WebBundleWriter::install(plan, context.hostBinary, icon, context.folders, &made);
        } catch (const QuillbayError& failure) {
            made.removeAll();
            if (failure.code != "config") throw;
            if (!refused) refused = failure;
        } catch (...) {
            made.removeAll();
            throw;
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
