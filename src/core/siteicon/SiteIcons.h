// Finding a website's icon: candidates from its page and manifest, and the choice among them.
// Pure functions of texts; SiteIconSearch does the fetching.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/siteicon/IconCandidate.h"

namespace qb::SiteIcons {

// The icon links of a page (every <link> whose lower-cased rel contains "icon" and whose
// href resolves against `baseURL`), in document order, then the page's first manifest link
// (rel "manifest") when there is one. Only http and https addresses are kept.
std::vector<IconCandidate> iconCandidatesFromHtml(std::string_view html, std::string_view baseURL);

// The icons of a web app manifest, rel "manifest-icon", src resolved against the manifest's
// address. Empty unless the text is JSON whose top level is an object with an "icons" list
// made only of objects. Only http and https addresses are kept.
std::vector<IconCandidate> iconCandidatesFromManifest(std::string_view manifestJSON, std::string_view baseURL);

// The address of the best-ranked candidate (manifest links aside), the first on a tie; none
// when no candidate is left.
std::optional<std::string> bestIconURL(const std::vector<IconCandidate>& candidates);

// True when the bytes begin with 0x89 "PNG".
bool isPNG(std::span<const std::uint8_t> bytes);

// The steps above, exposed for tests.
namespace detail {
// The value of attribute `name` in a tag, quoted or bare, or none.
std::optional<std::string> attribute(std::string_view name, std::string_view tag);
// The largest width in a "sizes" value such as "16x16 32x32", or none.
std::optional<std::int64_t> iconSize(const std::optional<std::string>& sizes);
// The rank of a candidate: size (32 when none), +50 apple-touch, +20 ".png", -10 ".svg".
std::int64_t rank(const IconCandidate& candidate);
}  // namespace detail

}  // namespace qb::SiteIcons
