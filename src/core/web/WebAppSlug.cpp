// Slug and bundle identifier of a web app: ICU case mapping and grapheme iteration.
#include "core/web/WebAppSlug.h"

#include <memory>

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace qb {

namespace {

// A user-perceived character counts by its first scalar, as the slug rule is stated per
// character: a base letter with combining marks is kept whole.
bool isLetterOrNumber(UChar32 c) {
    return u_hasBinaryProperty(c, UCHAR_ALPHABETIC) ||
           u_getIntPropertyValue(c, UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

}  // namespace

std::string slugify(std::string_view name) {
    icu::UnicodeString text = icu::UnicodeString::fromUTF8(
        icu::StringPiece(name.data(), static_cast<int32_t>(name.size())));
    text.toLower(icu::Locale::getRoot());

    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> characters(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    std::string result;
    if (U_FAILURE(status) || !characters) return "app";
    characters->setText(text);

    bool dashDue = false;
    int32_t start = characters->first();
    for (int32_t end = characters->next(); end != icu::BreakIterator::DONE;
         start = end, end = characters->next()) {
        if (!isLetterOrNumber(text.char32At(start))) {
            dashDue = true;
            continue;
        }
        if (dashDue && !result.empty()) result += '-';
        dashDue = false;
        text.tempSubStringBetween(start, end).toUTF8String(result);
    }
    if (result.empty()) return "app";
    return result;
}

std::string bundleIdentifier(std::string_view slug) {
    return "app.quillbay.web." + std::string(slug);
}

}  // namespace qb
