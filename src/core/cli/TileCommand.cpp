// tile: moves the windows of an app through the running app's controller.
#include "core/base/QuillbayError.h"
#include "core/cli/CommandRouter.h"
#include "core/cli/RequireSlot.h"
#include "core/query/ResolvedTarget.h"

namespace qb::CommandRouter {

CommandOutput tile(const Command::Tile& arguments, const ConfigFile& file, const CommandContext& context) {
    // Without the app nothing else is looked at, so the user first hears what matters most.
    if (!context.controller) throw QuillbayError::unavailable("Open Quillbay to move windows.");
    TileSlot slot = requireSlot(arguments.slot);
    auto target = resolveTarget(arguments.target, file.decode(), context.apps);
    if (!target) throw QuillbayError::notFound("No app named " + arguments.target + ".");
    context.controller->snap(target->bundleIdentifier(), slot, arguments.display);

    std::string slotName(tileSlotName(slot));
    return CommandOutput{0, "Tiled " + arguments.target + " to " + slotName + ".",
                         JSONValue::Object{{"target", arguments.target}, {"tile", slotName}}};
}

}  // namespace qb::CommandRouter
