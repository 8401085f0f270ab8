// Slug and bundle identifier of a web app: ICU case mapping and grapheme iteration.
#include "core/web/WebAppSlug.h"

#include <memory>
#include <type_traits>

#include "core/base/Icu.h"
#include "core/base/UnicodeText.h"

namespace qb {

namespace {

// A user-perceived character counts by its first scalar, as the slug rule is stated per
// character: a base letter with combining marks is kept whole.
bool isLetterOrNumber(const Icu::Functions& icu, UChar32 c) {
    return icu.u_hasBinaryProperty(c, UCHAR_ALPHABETIC) ||
           icu.u_getIntPropertyValue(c, UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

}  // namespace

std::string slugify(std::string_view name) {
    const Icu::Functions& icu = Icu::functions();
    const std::u16string text = Icu::utf16(UnicodeText::lowercased(name));
    const auto* units = reinterpret_cast<const UChar*>(text.data());
    const auto length = static_cast<std::int32_t>(text.size());

    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<UBreakIterator, std::remove_pointer_t<decltype(icu.ubrk_close)>*> characters(
        icu.ubrk_open(UBRK_CHARACTER, "", units, length, &status), icu.ubrk_close);
    std::string result;
    if (U_FAILURE(status) || !characters) return "app";

    bool dashDue = false;
    std::int32_t start = icu.ubrk_first(characters.get());
    for (std::int32_t end = icu.ubrk_next(characters.get()); end != UBRK_DONE;
         start = end, end = icu.ubrk_next(characters.get())) {
        UChar32 first = 0;
        U16_GET(units, 0, start, length, first);
        if (!isLetterOrNumber(icu, first)) {
            dashDue = true;
            continue;
        }
        if (dashDue && !result.empty()) result += '-';
        dashDue = false;
        Icu::appendUtf8(result, text.data() + start, end - start);
    }
    if (result.empty()) return "app";
    return result;
}

std::string bundleIdentifier(std::string_view slug) {
    return "app.quillbay.web." + std::string(slug);
}

}  // namespace qb
