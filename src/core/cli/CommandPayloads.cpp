// Payload builders. Key order is left to the JSON writer, which sorts.
#include "core/cli/CommandPayloads.h"

namespace qb {
namespace {

// Turns an absent text into JSON null, so the key stays in the object and readers need not test
// for it.
JSONValue optionalText(const std::optional<std::string>& text) {
    if (!text) return nullptr;
    return *text;
}

}  // namespace

// Takes both parts by value so that a caller can move a large payload in.
JSONValue objectWith(std::string key, JSONValue value) {
    JSONValue::Object object;
    object.emplace(std::move(key), std::move(value));
    return object;
}

// The slug comes from the record itself, the other members from its spec. The record is const, so
// its texts are copied.
JSONValue appJSON(const WebAppRecord& app) {
    JSONValue::Object object;
    object.emplace("slug", app.slug);
    object.emplace("name", app.spec.name);
    object.emplace("url", app.spec.url);
    object.emplace("bundleIdentifier", app.spec.bundleIdentifier);
    object.emplace("hotkey", optionalText(app.spec.hotkey));
    object.emplace("tile", optionalText(app.spec.tile));
    return object;
}

JSONValue layoutJSON(const Layout& layout) {
    JSONValue::Array assignments;
    assignments.reserve(layout.assignments.size());
    for (const auto& assignment : layout.assignments) {
        JSONValue::Object entry;
        entry.emplace("target", assignment.target);
        entry.emplace("tile", assignment.tile);
        // The entry is moved, not copied, and a fresh one is made for each assignment. Appending
        // in loop order keeps the order of the layout.
        assignments.emplace_back(std::move(entry));
    }
    JSONValue::Object object;
    object.emplace("name", layout.name);
    object.emplace("assignments", std::move(assignments));
    return object;
}

// Builds the arrays first and then moves them into the object, using the same builders as the
// single-item payloads, so an app or layout has one shape wherever it appears.
JSONValue configJSON(const QuillbayConfig& config) {
    JSONValue::Array apps;
    apps.reserve(config.apps.size());
    for (const auto& app : config.apps) apps.push_back(appJSON(app));
    JSONValue::Array layouts;
    layouts.reserve(config.layouts.size());
    for (const auto& layout : config.layouts) layouts.push_back(layoutJSON(layout));
    JSONValue::Object object;
    object.emplace("version", config.version);
    object.emplace("apps", std::move(apps));
    object.emplace("layouts", std::move(layouts));
    return object;
}

}  // namespace qb
