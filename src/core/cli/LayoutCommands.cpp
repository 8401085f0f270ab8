// layout save, layout apply and layout list: named arrangements of windows.
#include <algorithm>

#include "core/base/QuillbayError.h"
#include "core/cli/CommandPayloads.h"
#include "core/cli/CommandRouter.h"

namespace qb::CommandRouter {

CommandOutput saveLayout(const std::string& name, ConfigFile& file, const CommandContext& context) {
    // Checked before anything else, so without the running app the file is left as it was.
    if (!context.controller) throw QuillbayError::unavailable("Open Quillbay to save the current layout.");
    Layout layout = context.controller->captureLayout(name);
    // Comes after the capture: if captureLayout throws, no layout is added or replaced.
    file.upsertLayout(layout);
    return CommandOutput{0, "Saved layout " + name + ".", layoutJSON(layout)};
}

CommandOutput applyLayout(const std::string& name, const ConfigFile& file, const CommandContext& context) {
    // The app is asked for first, so an unknown name is reported as not found only while Quillbay
    // runs.
    if (!context.controller) throw QuillbayError::unavailable("Open Quillbay to apply a layout.");
    QuillbayConfig config = file.decode();
    // Names are compared exactly, so case matters.
    bool known = std::any_of(config.layouts.begin(), config.layouts.end(),
                             [&](const Layout& layout) { return layout.name == name; });
    if (!known) throw QuillbayError::notFound("No layout named " + name + ".");
    // The controller gets only the name, not the layout found above. If it throws, the success
    // message below is not reached.
    context.controller->applyLayout(name);
    return CommandOutput{0, "Applied " + name + ".", JSONValue::Object{{"name", name}}};
}

CommandOutput listLayouts(const ConfigFile& file, bool payloadWanted) {
    const QuillbayConfig config = file.decode();
    std::string message;
    JSONValue::Array layouts;
    for (const auto& layout : config.layouts) {
        // The first layout is told by its address, which works only while the loop variable is a
        // reference; with a copy, the list would begin with an empty line.
        if (&layout != &config.layouts.front()) message += '\n';
        message += layout.name;
        if (payloadWanted) layouts.push_back(layoutJSON(layout));
    }
    if (config.layouts.empty()) message = "No layouts yet.";
    CommandOutput output{0, std::move(message)};
    // With no layouts the payload still carries the "layouts" key with an empty array, while the
    // text says so in words.
    if (payloadWanted) output.payload = objectWith("layouts", std::move(layouts));
    return output;
}

}  // namespace qb::CommandRouter
