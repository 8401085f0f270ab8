// The unread count a page shows in its title, which the web-app host puts on its icon badge.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace qb::NavigationPolicy {

// The count from a title that begins with "(N)" or, failing that, ends with "(N)" followed
// only by white space. N must be ASCII decimal digits fitting a 64-bit integer; digits of
// other scripts or too many digits give no count from that place. None otherwise.
std::optional<std::int64_t> badgeCount(std::string_view title);

}  // namespace qb::NavigationPolicy
