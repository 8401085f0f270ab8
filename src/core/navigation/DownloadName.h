// Safe file names for downloads that the web-app host saves without asking.
#pragma once

#include <string>
#include <string_view>

namespace qb::NavigationPolicy {

// The suggested name trimmed of white space and line breaks ("download" when nothing is
// left), with every "/", ":" and line break (LF, VT, FF, CR, NEL, LINE SEPARATOR, PARAGRAPH
// SEPARATOR; CR LF as one) replaced by "-"; "." and ".." become "download".
std::string safeDownloadName(std::string_view suggested);

}  // namespace qb::NavigationPolicy
