// Version constants of all three programs and of the configuration schema.
#pragma once

#include <string_view>

namespace qb::QuillbayVersion {

// Printed by "version", taken as the build identity and written into every web-app bundle.
inline constexpr std::string_view current = "1.0.2";
// The root key `version` of config.toml.
inline constexpr int configSchema = 1;

}  // namespace qb::QuillbayVersion
