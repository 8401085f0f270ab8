// UUID text form: parsing and the upper-case writer.
#include "core/identity/Uuid.h"

namespace qb {

namespace {

// Four of the 36 characters are hyphens, leaving 32 digits, which fill the 16 bytes exactly, so
// the byte index in parse never passes the end.
constexpr bool isHyphenPosition(std::size_t i) { return i == 8 || i == 13 || i == 18 || i == 23; }

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::optional<Uuid> Uuid::parse(std::string_view text) {
    if (text.size() != 36) return std::nullopt;
    Uuid uuid;
    std::size_t byte = 0;
    int high = -1;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (isHyphenPosition(i)) {
            if (text[i] != '-') return std::nullopt;
            continue;
        }
        const int value = hexValue(text[i]);
        if (value < 0) return std::nullopt;
        // A negative high means no digit is waiting. For "2E" the 2 is held first, then 2 << 4 |
        // 14 gives 0x2E.
        if (high < 0) {
            high = value;
            continue;
        }
        uuid.bytes[byte++] = static_cast<std::uint8_t>(high << 4 | value);
        high = -1;
    }
    return uuid;
}

std::string Uuid::text() const {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(36);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Two digits per byte put the hyphens before bytes 4, 6, 8 and 10 at text positions 8, 13,
        // 18 and 23, the ones parse demands.
        if (i == 4 || i == 6 || i == 8 || i == 10) out.push_back('-');
        out.push_back(digits[bytes[i] >> 4]);
        out.push_back(digits[bytes[i] & 0x0F]);
    }
    return out;
}

}  // namespace qb
