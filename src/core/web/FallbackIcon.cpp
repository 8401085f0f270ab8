// The fallback icon file, made from the compiled-in PNG by the same writer as site icons.
#include "core/web/FallbackIcon.h"

#include "core/siteicon/ICNSWriter.h"

namespace qb::FallbackIcon {

std::vector<std::uint8_t> icns() { return ICNSWriter::wrappingPNG(png()); }

}  // namespace qb::FallbackIcon
