// A website's icon, fetched: its page, then its manifest, then the best icon among both.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "core/siteicon/SiteFetcher.h"

namespace qb::SiteIconSearch {

inline constexpr std::size_t pageLimit = 2 * 1024 * 1024;  // a page or a manifest
inline constexpr std::size_t iconLimit = 1 * 1024 * 1024;  // an icon

// The bytes of the best icon of the page at `pageURL`, or none. At most three fetches, one
// after another: the page (none when it fails or is not UTF-8), the first manifest link's
// manifest (ignored when it fails or is not UTF-8), and the icon chosen by
// SiteIcons::bestIconURL.
std::optional<std::vector<std::uint8_t>> iconData(std::string_view pageURL, SiteFetcher& fetcher);

}  // namespace qb::SiteIconSearch
