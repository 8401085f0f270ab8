// Notification messages of the page script's bridge; see NotificationMessage.h.
#include "core/webpage/NotificationMessage.h"

#include <memory>
#include <type_traits>

#include "core/base/Icu.h"
#include "core/base/UnicodeText.h"
#include "core/json/JSONReader.h"

namespace qb {

namespace {

constexpr std::string_view ellipsis = "\u2026";

// The byte offset after the first `count` code points of `text` (its size when it has fewer).
std::size_t offsetAfter(std::string_view text, std::size_t count) {
    std::size_t offset = 0;
    for (std::size_t i = 0; i < count && offset < text.size(); ++i) UnicodeText::next(text, offset);
    return offset;
}

}  // namespace

std::string NotificationMessage::cut(std::string_view text, std::size_t limit) {
    if (limit == 0) limit = 1;
    if (offsetAfter(text, limit) == text.size()) return std::string(text);

    // Room for limit - 1 characters and the ellipsis. Only the characters up to the limit are
    // looked at, so a text of megabytes costs no more than a short one; a boundary at the end of
    // that window may be one only because the window ends there, so it does not count.
    const std::u16string window = Icu::utf16(text.substr(0, offsetAfter(text, limit)));
    const std::u16string kept = Icu::utf16(text.substr(0, offsetAfter(text, limit - 1)));
    const Icu::Functions& icu = Icu::functions();
    const auto* units = reinterpret_cast<const UChar*>(window.data());
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<UBreakIterator, std::remove_pointer_t<decltype(icu.ubrk_close)>*> characters(
        icu.ubrk_open(UBRK_CHARACTER, "", units, static_cast<std::int32_t>(window.size()), &status), icu.ubrk_close);
    std::int32_t end = static_cast<std::int32_t>(kept.size());
    if (U_SUCCESS(status) && characters) {
        std::int32_t last = 0;
        for (std::int32_t boundary = icu.ubrk_next(characters.get());
             boundary != UBRK_DONE && boundary <= static_cast<std::int32_t>(kept.size()) &&
             boundary < static_cast<std::int32_t>(window.size());
             boundary = icu.ubrk_next(characters.get())) {
            last = boundary;
        }
        if (last > 0) end = last;  // one character longer than the room is cut inside
    }
    std::string out;
    Icu::appendUtf8(out, window.data(), end);
    out += ellipsis;
    return out;
}

std::optional<NotificationMessage> NotificationMessage::read(std::string_view json) {
    if (json.size() > messageLimit) return std::nullopt;
    NotificationMessage message{"Quillbay", ""};
    try {
        const JSONValue value = JSONReader::parse(json);
        if (value.objectValue() == nullptr) return std::nullopt;
        if (const JSONValue* t = value.find("title"); t != nullptr && t->stringValue() != nullptr) {
            message.title = cut(*t->stringValue(), titleLimit);
        }
        if (const JSONValue* b = value.find("body"); b != nullptr && b->stringValue() != nullptr) {
            message.body = cut(*b->stringValue(), bodyLimit);
        }
    } catch (const std::exception&) {
        return std::nullopt;
    }
    return message;
}

}  // namespace qb
