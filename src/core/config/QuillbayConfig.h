// The decoded configuration: everything the programs read from config.toml.
#pragma once

#include <cstdint>
#include <vector>

#include "core/base/QuillbayVersion.h"
#include "core/config/AgentConfig.h"
#include "core/config/GeneralConfig.h"
#include "core/config/Layout.h"
#include "core/config/NativeHotkey.h"
#include "core/config/TileRule.h"
#include "core/config/WebAppRecord.h"

namespace qb {

// A value-initialised QuillbayConfig is what an empty file decodes to: schema version 1, the
// default general settings and no apps, hotkeys, rules, layouts or agent folders.
struct QuillbayConfig {
    std::int64_t version = QuillbayVersion::configSchema;
    GeneralConfig general;
    std::vector<WebAppRecord> apps;     // in the order of their tables
    std::vector<NativeHotkey> hotkeys;  // in file order
    std::vector<TileRule> rules;        // in file order; the first match wins
    std::vector<Layout> layouts;        // in file order
    AgentConfig agents;

    friend bool operator==(const QuillbayConfig&, const QuillbayConfig&) = default;
};

}  // namespace qb
