// JSON payloads of web apps, layouts and whole configurations, shared by several commands.
#pragma once

#include "core/config/Layout.h"
#include "core/config/QuillbayConfig.h"
#include "core/config/WebAppRecord.h"
#include "core/json/JSONValue.h"

namespace qb {

// A one-member object. Building objects member by member moves the values in; an initializer
// list would copy them, arrays and all.
JSONValue objectWith(std::string key, JSONValue value);

// {"slug","name","url","bundleIdentifier","hotkey","tile"}; hotkey and tile are null when absent.
JSONValue appJSON(const WebAppRecord& app);

// {"name","assignments":[{"target","tile"},...]} in layout order.
JSONValue layoutJSON(const Layout& layout);

// {"version","apps":[appJSON...],"layouts":[layoutJSON...]} in document order.
JSONValue configJSON(const QuillbayConfig& config);

}  // namespace qb
