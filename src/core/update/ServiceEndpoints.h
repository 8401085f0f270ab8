// Addresses of outside services the core knows about. None is configured in this build.
#pragma once

#include <optional>
#include <string>

namespace qb::ServiceEndpoints {

// The update feed; no address is set, so nothing checks the feed on its own.
inline std::optional<std::string> updateFeedURL() { return std::nullopt; }

}  // namespace qb::ServiceEndpoints
