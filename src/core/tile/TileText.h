// Small text helpers shared by the lenient readers of the tile model (slot names, typed
// characters of bare keys).
#pragma once

#include <string>
#include <string_view>

namespace qb::TileText {

// The text without Unicode white space and line breaks at either end. Ill-formed UTF-8 is kept
// as it is (it is never white space).
std::string_view trimmed(std::string_view text);

// The text lower-cased by Unicode's locale-independent rules; ill-formed UTF-8 becomes U+FFFD.
std::string lowercased(std::string_view text);

}  // namespace qb::TileText
