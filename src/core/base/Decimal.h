// Integers written as plain decimal text, independent of the process locale (the app runs
// under Qt, which sets it).
#pragma once

#include <charconv>
#include <concepts>
#include <string>

namespace qb {

template <std::integral Int>
void appendDecimal(std::string& out, Int value) {
    char digits[24];  // enough for any 64-bit value with its sign
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, result.ptr);
}

template <std::integral Int>
std::string decimalText(Int value) {
    std::string out;
    appendDecimal(out, value);
    return out;
}

}  // namespace qb
