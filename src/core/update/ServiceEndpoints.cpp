// The build's service addresses; QB_UPDATE_FEED_URL is defined for this file alone.
#include "core/update/ServiceEndpoints.h"

namespace qb::ServiceEndpoints {

std::optional<std::string> updateFeedURL() {
#ifdef QB_UPDATE_FEED_URL
    if (std::string address = QB_UPDATE_FEED_URL; !address.empty()) return address;
#endif
    return std::nullopt;
}

}  // namespace qb::ServiceEndpoints
