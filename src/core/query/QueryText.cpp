// Trimming and caseless comparison for the configuration queries.
#include "core/query/QueryText.h"

#include <cstdint>

#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

namespace qb::QueryText {

namespace {

// U8_NEXT and U8_PREV deliver a negative value for ill-formed bytes, so the sign test makes such
// bytes count as text and stops trimming at them.
bool isSpace(UChar32 c) noexcept { return c >= 0 && u_hasBinaryProperty(c, UCHAR_WHITE_SPACE); }

icu::UnicodeString unicode(std::string_view text) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

}  // namespace

std::string_view trimmed(std::string_view text) noexcept {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    int32_t start = 0;
    while (start < length) {
        int32_t next = start;
        UChar32 c = 0;
        U8_NEXT(bytes, next, length, c);
        if (!isSpace(c)) break;
        start = next;
    }
    int32_t end = length;
    while (end > start) {
        int32_t previous = end;
        UChar32 c = 0;
        // Stepping back is bounded by start, so the scan cannot re-enter the white space already
        // dropped at the front; a text of white space only leaves start equal to length and skips
        // this loop.
        U8_PREV(bytes, start, previous, c);
        if (!isSpace(c)) break;
        end = previous;
    }
    return text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
}

bool equalIgnoringCase(std::string_view a, std::string_view b) {
    // Identical bytes need no conversion or folding, which spares the common exact match two
    // UTF-16 copies.
    if (a == b) return true;
    return unicode(a).caseCompare(unicode(b), U_FOLD_CASE_DEFAULT) == 0;
}

bool containsWhitespace(std::string_view text) noexcept {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    // The loop header has no increment because U8_NEXT itself moves i past the whole character.
    for (int32_t i = 0; i < length;) {
        UChar32 c = 0;
        U8_NEXT(bytes, i, length, c);
        if (isSpace(c)) return true;
    }
    return false;
}

}  // namespace qb::QueryText
