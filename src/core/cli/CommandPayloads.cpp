// Payload builders. Key order is left to the JSON writer, which sorts.
#include "core/cli/CommandPayloads.h"

namespace qb {
namespace {

JSONValue optionalText(const std::optional<std::string>& text) {
    if (!text) return nullptr;
    return *text;
}

}  // namespace

JSONValue appJSON(const WebAppRecord& app) {
    return JSONValue::Object{
        {"slug", app.slug},
        {"name", app.spec.name},
        {"url", app.spec.url},
        {"bundleIdentifier", app.spec.bundleIdentifier},
        {"hotkey", optionalText(app.spec.hotkey)},
        {"tile", optionalText(app.spec.tile)},
    };
}

JSONValue layoutJSON(const Layout& layout) {
    JSONValue::Array assignments;
    for (const auto& assignment : layout.assignments) {
        assignments.push_back(JSONValue::Object{{"target", assignment.target}, {"tile", assignment.tile}});
    }
    return JSONValue::Object{{"name", layout.name}, {"assignments", std::move(assignments)}};
}

JSONValue configJSON(const QuillbayConfig& config) {
    JSONValue::Array apps;
    for (const auto& app : config.apps) apps.push_back(appJSON(app));
    JSONValue::Array layouts;
    for (const auto& layout : config.layouts) layouts.push_back(layoutJSON(layout));
    return JSONValue::Object{{"version", config.version}, {"apps", std::move(apps)}, {"layouts", std::move(layouts)}};
}

}  // namespace qb
