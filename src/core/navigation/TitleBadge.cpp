// A hand-written scanner for the two title patterns "^\((\d+)\)" and "\((\d+)\)\s*$", with
// the character classes of ICU regular expressions, so page titles never reach a regex engine.
#include "core/navigation/TitleBadge.h"

#include <charconv>

#include "core/base/UnicodeText.h"

namespace qb::NavigationPolicy {

namespace {

// Reads the captured digits as a decimal integer: ASCII only, within 64 bits.
std::optional<std::int64_t> readCount(std::string_view digits) {
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return value;
}

// The digits of "^\((\d+)\)", or none.
std::optional<std::string_view> leadingCount(std::string_view title) {
    if (!title.starts_with('(')) return std::nullopt;
    std::size_t offset = 1;
    while (offset < title.size()) {
        std::size_t after = offset;
        if (!UnicodeText::isRegexDigit(UnicodeText::next(title, after))) break;
        offset = after;
    }
    if (offset == 1 || offset >= title.size() || title[offset] != ')') return std::nullopt;
    return title.substr(1, offset - 1);
}

// The digits of "\((\d+)\)" whose ")" ends at `end` after \s* is skipped backwards, or none.
std::optional<std::string_view> countEndingAt(std::string_view title, std::size_t end) {
    while (end > 0) {
        std::size_t before = end;
        if (!UnicodeText::isRegexSpace(UnicodeText::previous(title, before))) break;
        end = before;
    }
    if (end == 0 || title[end - 1] != ')') return std::nullopt;
    const std::size_t digitsEnd = end - 1;
    std::size_t start = digitsEnd;
    while (start > 0) {
        std::size_t before = start;
        if (!UnicodeText::isRegexDigit(UnicodeText::previous(title, before))) break;
        start = before;
    }
    if (start == digitsEnd || start == 0 || title[start - 1] != '(') return std::nullopt;
    return title.substr(start, digitsEnd - start);
}

// "$" also matches before one line terminator at the very end (CR LF counts as one).
std::optional<std::string_view> trailingCount(std::string_view title) {
    if (auto digits = countEndingAt(title, title.size())) return digits;
    std::size_t before = title.size();
    if (before == 0 || !UnicodeText::isRegexLineTerminator(UnicodeText::previous(title, before))) return std::nullopt;
    if (title.ends_with("\r\n")) before = title.size() - 2;
    return countEndingAt(title, before);
}

}  // namespace

std::optional<std::int64_t> badgeCount(std::string_view title) {
    if (const auto digits = leadingCount(title)) {
        if (const auto count = readCount(*digits)) return count;
    }
    if (const auto digits = trailingCount(title)) return readCount(*digits);
    return std::nullopt;
}

}  // namespace qb::NavigationPolicy
