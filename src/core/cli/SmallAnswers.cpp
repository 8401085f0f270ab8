// ping, help and version: answers that need no configuration.
#include "core/base/QuillbayError.h"
#include "core/base/QuillbayVersion.h"
#include "core/cli/CommandRouter.h"
#include "core/cli/HelpText.h"
#include "core/cli/QuillbayControlling.h"
#include "core/hotkey/HeldChords.h"

namespace qb::CommandRouter {

// Each answer carries exit code 0, plain text and the same fact as JSON; ping alone insists on a
// controller and throws without one, while help makes do without it.
CommandOutput ping(const CommandContext& context) {
    if (!context.controller) throw QuillbayError::unavailable("Quillbay is not running.");
    return pong();
}

// Checks nothing itself: ping calls it only once a controller is known to exist.
CommandOutput pong() { return CommandOutput{0, "ok", JSONValue::Object{{"pong", true}}}; }

CommandOutput help(const ConfigFile& file, const CommandContext& context) {
    // With no controller there are no held chords to list, and the note below falls back on a
    // constant, so help still renders.
    const std::vector<std::string> held = context.controller ? context.controller->heldChordTexts() : std::vector<std::string>{};
    const std::string note = context.controller ? context.controller->heldMarkNote() : std::string(HeldChords::markNote);
    std::string text = HelpText::render(file.decode().general, held, note);
    return CommandOutput{0, text, JSONValue::Object{{"help", text}}};
}

CommandOutput version() {
    return CommandOutput{0, std::string(QuillbayVersion::current),
                         JSONValue::Object{{"version", QuillbayVersion::current}}};
}

}  // namespace qb::CommandRouter
