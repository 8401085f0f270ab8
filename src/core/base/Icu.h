// ICU, loaded on first use. Programs link no ICU library: a command that only handles ASCII
// text (most of them) never pays for loading ICU and its data at start-up. Everything in the
// core that needs ICU calls its C functions through the table here.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <unicode/ubrk.h>
#include <unicode/uchar.h>
#include <unicode/uidna.h>
#include <unicode/unorm2.h>
#include <unicode/uregex.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

namespace qb::Icu {

// The C functions in use. The headers rename each to its versioned symbol (u_charType is
// u_charType_72), so a member is named and called by the plain name.
struct Functions {
#define QB_ICU_FUNCTION(name) decltype(&::name) name;
    QB_ICU_FUNCTION(u_charType)
    QB_ICU_FUNCTION(u_hasBinaryProperty)
    QB_ICU_FUNCTION(u_getIntPropertyValue)
    QB_ICU_FUNCTION(u_strFromUTF8WithSub)
    QB_ICU_FUNCTION(u_strToUTF8WithSub)
    QB_ICU_FUNCTION(u_strToLower)
    QB_ICU_FUNCTION(u_strToUpper)
    QB_ICU_FUNCTION(u_strCaseCompare)
    QB_ICU_FUNCTION(utf8_prevCharSafeBody)
    QB_ICU_FUNCTION(unorm2_getNFCInstance)
    QB_ICU_FUNCTION(unorm2_normalize)
    QB_ICU_FUNCTION(ubrk_open)
    QB_ICU_FUNCTION(ubrk_first)
    QB_ICU_FUNCTION(ubrk_next)
    QB_ICU_FUNCTION(ubrk_close)
    QB_ICU_FUNCTION(uidna_openUTS46)
    QB_ICU_FUNCTION(uidna_close)
    QB_ICU_FUNCTION(uidna_nameToASCII_UTF8)
    QB_ICU_FUNCTION(uregex_open)
    QB_ICU_FUNCTION(uregex_clone)
    QB_ICU_FUNCTION(uregex_close)
    QB_ICU_FUNCTION(uregex_setText)
    QB_ICU_FUNCTION(uregex_setTimeLimit)
    QB_ICU_FUNCTION(uregex_findNext)
#undef QB_ICU_FUNCTION
};

// Loads the ICU libraries the program was built against on the first call (thread-safe).
// Without them the program cannot handle text at all: the reason goes to stderr and the
// process aborts, as it would have failed to start had it linked them.
const Functions& functions();

// UTF-8 to UTF-16, each maximal ill-formed subpart replaced by U+FFFD. Texts of 2 GiB or more
// are not supported (callers check).
std::u16string utf16(std::string_view text);

// UTF-16 to UTF-8, unpaired surrogates as U+FFFD, appended to `out`.
void appendUtf8(std::string& out, const char16_t* text, std::int32_t length);

// Calls `fill(buffer, capacity, status)` once with a guess and again with the needed size when
// it overflowed; the filled UTF-16 text, or an empty text with the failure in `status`.
template <typename Fill>
std::u16string filled(std::int32_t guess, UErrorCode& status, Fill fill) {
    std::u16string out(static_cast<std::size_t>(guess > 0 ? guess : 1), u'\0');
    status = U_ZERO_ERROR;
    std::int32_t length = fill(out.data(), static_cast<std::int32_t>(out.size()), status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        out.assign(static_cast<std::size_t>(length), u'\0');
        status = U_ZERO_ERROR;
        length = fill(out.data(), length, status);
    }
    if (U_FAILURE(status)) return {};
    out.resize(static_cast<std::size_t>(length));
    return out;
}

}  // namespace qb::Icu
