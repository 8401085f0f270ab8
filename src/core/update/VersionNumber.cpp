// Version parsing and comparison; see VersionNumber.h.
#include "core/update/VersionNumber.h"

#include <algorithm>
#include <charconv>
#include <string>

#include "core/base/UnicodeText.h"

namespace qb {

namespace {

// Turns one dot-separated piece into a number without ever failing: text that is not plain digits
// after an optional sign gives 0, so "x" or "3rc" ranks as a zero part.
std::int64_t pieceValue(std::string_view piece) {
    std::string_view digits = piece;
    bool negative = false;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
        negative = digits.front() == '-';
        digits.remove_prefix(1);
    }
    // Checking the digits here, after the sign is gone, also refuses a second sign such as "+-5".
    // A lone sign leaves nothing and gives 0.
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return 0;
    }
    // Read with the sign so that the most negative 64-bit value still fits.
    std::string signedText = negative ? "-" : "";
    signedText += digits;
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(signedText.data(), signedText.data() + signedText.size(), value);
    // A value too large for 64 bits ends here as 0, so 99999999999999999999 compares below 1.
    if (error != std::errc() || end != signedText.data() + signedText.size()) return 0;
    return value;
}

}  // namespace

std::vector<std::int64_t> versionParts(std::string_view version) {
    // Only ASCII letters matter below ("v" and digits), so an ASCII lower-casing is enough.
    const std::string text = UnicodeText::asciiLowercased(UnicodeText::trimmed(version));
    // The view points into text, so text must stay alive and unchanged until the parts are read.
    std::string_view view = text;
    if (!view.empty() && view.front() == 'v') view.remove_prefix(1);

    // For "--1.2-beta" the search skips two dashes and the cut at the next one leaves "1.2".
    const std::size_t firstKept = view.find_first_not_of('-');
    if (firstKept != std::string_view::npos) {
        const std::string_view rest = view.substr(firstKept);
        view = rest.substr(0, rest.find('-'));
    }

    std::vector<std::int64_t> parts;
    std::size_t start = 0;
    // The test is <= so that a trailing dot, which puts start at the very end, still gets a last
    // round. "1..2." gives 1 and 2.
    while (start <= view.size()) {
        const std::size_t dot = view.find('.', start);
        const std::size_t end = dot == std::string_view::npos ? view.size() : dot;
        if (end > start) parts.push_back(pieceValue(view.substr(start, end - start)));
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    return parts;
}

bool isVersion(std::string_view first, std::string_view newerThan) {
    const std::vector<std::int64_t> a = versionParts(first);
    const std::vector<std::int64_t> b = versionParts(newerThan);
    // Running to the longer length makes "1.2" equal to "1.2.0", while "1.2.1" is newer than both.
    const std::size_t count = std::max(a.size(), b.size());
    for (std::size_t i = 0; i < count; ++i) {
        const std::int64_t x = i < a.size() ? a[i] : 0;
        const std::int64_t y = i < b.size() ? b[i] : 0;
        if (x != y) return x > y;
    }
    return false;
}

}  // namespace qb
