// A UUID as 16 bytes in the order of its text form, read from and written as that text.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qb {

struct Uuid {
    std::array<std::uint8_t, 16> bytes{};

    // Reads the 36-character form 8-4-4-4-12 with hyphens, hexadecimal digits in either
    // case. Anything else (no hyphens, braces, other lengths) gives none.
    static std::optional<Uuid> parse(std::string_view text);

    // The canonical upper-case form with hyphens, e.g. "2ED6657D-E927-568B-95E1-2665A8AEA6A2".
    std::string text() const;

    friend bool operator==(const Uuid&, const Uuid&) = default;
};

}  // namespace qb
