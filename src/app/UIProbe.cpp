// Reads the probe variable strictly: "3", "+3" and "-1" count; " 3", "3a" and "+" do not.
#include "app/UIProbe.h"

#include <charconv>
#include <string>
#include <cstdlib>

namespace qb::UIProbe {

std::optional<std::int64_t> parseStep(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
    }
    // Parsed with its sign so INT64_MIN still fits.
    std::string digits = negative ? "-" : "";
    digits += text;
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return value;
}

std::optional<std::int64_t> setupStep() {
    const char* text = std::getenv("QUILLBAY_SETUP_STEP");
    if (!text) return std::nullopt;
    return parseStep(text);
}

}  // namespace qb::UIProbe
