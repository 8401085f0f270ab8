// Addresses of outside services the core knows about, fixed when the program is built.
#pragma once

#include <optional>
#include <string>

namespace qb::ServiceEndpoints {

// The update feed: the address the build was configured with (-DQB_UPDATE_FEED_URL=...), or
// none, in which case nothing checks for updates.
std::optional<std::string> updateFeedURL();

}  // namespace qb::ServiceEndpoints
