// The Apple icon file (ICNS) holding PNG images: the icon of every web-app bundle.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace qb::ICNSWriter {

struct Entry {
    std::string type;                // four bytes in UTF-8, e.g. "ic07"
    std::vector<std::uint8_t> data;  // the image, here always PNG bytes
};

// "icns", the big-endian 32-bit length of the whole file, then for each entry whose type is
// exactly four bytes: the type, its big-endian 32-bit length (8 + data) and the data. Entries
// with other types are skipped. Throws QuillbayError::failed when the file would exceed the
// format's 4 GiB limit.
std::vector<std::uint8_t> file(const std::vector<Entry>& pngs);

// One entry: "ic08" for a PNG longer than 80000 bytes, else "ic07".
std::vector<std::uint8_t> wrappingPNG(std::span<const std::uint8_t> png);

}  // namespace qb::ICNSWriter
