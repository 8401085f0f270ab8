// ICNS container writing, byte for byte.
#include "core/siteicon/ICNSWriter.h"

#include <limits>

#include "core/base/QuillbayError.h"

namespace qb::ICNSWriter {

namespace {

// Builds an icon file in memory as a header followed by typed entries. Both public functions hand
// borrowed views of the image bytes to one writer, which sums the sizes, rejects a total that 32
// bits cannot hold, and then appends everything in order.
void appendUInt32(std::vector<std::uint8_t>& out, std::uint64_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

constexpr std::size_t headerSize = 8;

std::vector<std::uint8_t> write(const std::vector<std::pair<std::string_view, std::span<const std::uint8_t>>>& entries) {
    // Summed in 64 bits so the limit check sees the real size before appendUInt32() keeps only the
    // low 32 bits.
    std::uint64_t total = headerSize;
    for (const auto& [type, data] : entries) total += headerSize + data.size();
    if (total > std::numeric_limits<std::uint32_t>::max())
        throw QuillbayError::failed("The icon is too large for an icon file.");

    std::vector<std::uint8_t> out;
    out.reserve(static_cast<std::size_t>(total));
    out.insert(out.end(), {'i', 'c', 'n', 's'});
    appendUInt32(out, total);
    for (const auto& [type, data] : entries) {
        out.insert(out.end(), type.begin(), type.end());
        // Lengths include their own header: one 100-byte image gives an entry length of 108 and a
        // file length of 116.
        appendUInt32(out, headerSize + data.size());
        out.insert(out.end(), data.begin(), data.end());
    }
    return out;
}

}  // namespace

std::vector<std::uint8_t> file(const std::vector<Entry>& pngs) {
    std::vector<std::pair<std::string_view, std::span<const std::uint8_t>>> entries;
    for (const Entry& entry : pngs) {
        // write() copies the type unchecked, and any other length would shift the fields after it.
        if (entry.type.size() != 4) continue;
        entries.emplace_back(entry.type, entry.data);
    }
    return write(entries);
}

std::vector<std::uint8_t> wrappingPNG(std::span<const std::uint8_t> png) {
    return write({{png.size() > 80000 ? "ic08" : "ic07", png}});
}

}  // namespace qb::ICNSWriter
