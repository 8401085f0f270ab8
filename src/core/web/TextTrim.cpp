// Unicode-aware trimming on UTF-8 text.
#include "core/web/TextTrim.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace qb::TextTrim {

namespace {

// Narrows a byte range from both ends, one code point at a time, and returns a view into the
// caller's text.
bool isSpaceOrBreak(UChar32 c) { return c >= 0 && (u_isUWhiteSpace(c) || c == 0x85); }

}  // namespace

std::string_view whitespaceAndNewlines(std::string_view text) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    int32_t start = 0;
    int32_t end = static_cast<int32_t>(text.size());
    while (start < end) {
        int32_t next = start;
        UChar32 c = 0;
        U8_NEXT(bytes, next, end, c);
        // Ill-formed bytes give a negative c, which isSpaceOrBreak refuses, so trimming stops
        // there.
        if (!isSpaceOrBreak(c)) break;
        start = next;
    }
    while (end > start) {
        int32_t previous = end;
        UChar32 c = 0;
        // With start as the lower limit, this never steps back into what was trimmed.
        U8_PREV(bytes, start, previous, c);
        if (!isSpaceOrBreak(c)) break;
        end = previous;
    }
    return text.substr(static_cast<size_t>(start), static_cast<size_t>(end - start));
}

}  // namespace qb::TextTrim
