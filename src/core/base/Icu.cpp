// dlopen of the ICU libraries of the build's major version and lookup of the versioned C
// symbols.
#include "core/base/Icu.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include <unicode/uvernum.h>

// The outer macro passes its argument through a second one so that it is expanded before # quotes
// it. With ICU 72, QB_ICU_TEXT(u_charType) gives "u_charType_72"; a single macro would quote the
// plain name, which the library does not export.
#define QB_ICU_TEXT_(x) #x
#define QB_ICU_TEXT(x) QB_ICU_TEXT_(x)

namespace qb::Icu {

namespace {

[[noreturn]] void fail(const std::string& what) {
    // Read before anything else, since a later dl* call could replace the pending message. It is
    // null when none is pending.
    const char* reason = ::dlerror();
    std::string line = "quillbay: cannot load ICU " U_ICU_VERSION ": " + what;
    if (reason) line += std::string(" (") + reason + ")";
    line += "\n";
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, line.data(), line.size());
    std::abort();
}

void* open(const char* name) {
    // RTLD_NOW binds the library's symbols here, so an unresolved one fails at load and not in the
    // middle of a later call. RTLD_LOCAL keeps its symbols out of the lookups of libraries loaded
    // afterwards.
    void* handle = ::dlopen(name, RTLD_NOW | RTLD_LOCAL);
    if (!handle) fail(name);
    return handle;
}

template <typename Function>
void resolve(void* library, const char* symbol, Function& slot) {
    void* address = ::dlsym(library, symbol);
    if (!address) fail(symbol);
    // The type comes from the slot, which Icu.h declares from ICU's own prototype, so the
    // signature is not repeated here.
    slot = reinterpret_cast<Function>(address);
}

Functions load() {
    void* common = open("libicuuc.so." QB_ICU_TEXT(U_ICU_VERSION_MAJOR_NUM));
    void* i18n = open("libicui18n.so." QB_ICU_TEXT(U_ICU_VERSION_MAJOR_NUM));
    Functions f{};
#define QB_ICU_RESOLVE(library, name) resolve(library, QB_ICU_TEXT(name), f.name);
    QB_ICU_RESOLVE(common, u_charType)
    QB_ICU_RESOLVE(common, u_hasBinaryProperty)
    QB_ICU_RESOLVE(common, u_getIntPropertyValue)
    QB_ICU_RESOLVE(common, u_strFromUTF8WithSub)
    QB_ICU_RESOLVE(common, u_strToUTF8WithSub)
    QB_ICU_RESOLVE(common, u_strToLower)
    QB_ICU_RESOLVE(common, u_strToUpper)
    QB_ICU_RESOLVE(common, u_strCaseCompare)
    QB_ICU_RESOLVE(common, utf8_prevCharSafeBody)
    QB_ICU_RESOLVE(common, unorm2_getNFCInstance)
    QB_ICU_RESOLVE(common, unorm2_normalize)
    QB_ICU_RESOLVE(common, ubrk_open)
    QB_ICU_RESOLVE(common, ubrk_first)
    QB_ICU_RESOLVE(common, ubrk_next)
    QB_ICU_RESOLVE(common, ubrk_close)
    QB_ICU_RESOLVE(common, uidna_openUTS46)
    QB_ICU_RESOLVE(common, uidna_close)
    QB_ICU_RESOLVE(common, uidna_nameToASCII_UTF8)
    QB_ICU_RESOLVE(i18n, uregex_open)
    QB_ICU_RESOLVE(i18n, uregex_clone)
    QB_ICU_RESOLVE(i18n, uregex_close)
    QB_ICU_RESOLVE(i18n, uregex_setText)
    QB_ICU_RESOLVE(i18n, uregex_setTimeLimit)
    QB_ICU_RESOLVE(i18n, uregex_findNext)
#undef QB_ICU_RESOLVE
    return f;
}

}  // namespace

const Functions& functions() {
    // The libraries stay loaded for the life of the process.
    static const Functions loaded = load();
    return loaded;
}

std::u16string utf16(std::string_view text) {
    const Functions& icu = functions();
    // ICU functions return at once when the status they are given already holds a failure, so it
    // has to start at zero.
    UErrorCode status = U_ZERO_ERROR;
    // UTF-16 never needs more units than UTF-8 has bytes.
    std::u16string out(text.size(), u'\0');
    std::int32_t length = 0;
    icu.u_strFromUTF8WithSub(reinterpret_cast<UChar*>(out.data()), static_cast<std::int32_t>(out.size()), &length,
                             text.data(), static_cast<std::int32_t>(text.size()), 0xFFFD, nullptr, &status);
    // Pure ASCII fills the buffer exactly and leaves no room for a NUL; ICU reports that as a
    // warning, which U_FAILURE lets through.
    if (U_FAILURE(status)) return {};
    out.resize(static_cast<std::size_t>(length));
    return out;
}

void appendUtf8(std::string& out, const char16_t* text, std::int32_t length) {
    // Leaves before functions(), so an empty text does not load ICU.
    if (length <= 0) return;
    const Functions& icu = functions();
    const std::size_t start = out.size();
    // Three bytes per unit at most (a surrogate pair is four bytes for two units).
    out.resize(start + static_cast<std::size_t>(length) * 3);
    UErrorCode status = U_ZERO_ERROR;
    std::int32_t written = 0;
    icu.u_strToUTF8WithSub(out.data() + start, length * 3, &written, reinterpret_cast<const UChar*>(text), length,
                           0xFFFD, nullptr, &status);
    // Cuts the unused room: "a€" is 2 units, reserves 6 bytes and keeps 1 + 3 = 4. On failure
    // `out` is back to its earlier content.
    out.resize(U_FAILURE(status) ? start : start + static_cast<std::size_t>(written));
}

}  // namespace qb::Icu
