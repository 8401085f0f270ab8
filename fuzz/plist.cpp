// The property-list reader on any text: it reads a value or gives none, within its nesting
// limit, and never fails otherwise.
#include "FuzzCheck.h"
#include "core/web/PlistReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    qb::PlistReader::parse(qb::fuzz::textOf(data, size));
    return 0;
}
