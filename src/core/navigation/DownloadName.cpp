// Download file names: no path separators, no line breaks, no "." or "..".
#include "core/navigation/DownloadName.h"

#include "core/base/UnicodeText.h"

namespace qb::NavigationPolicy {

std::string safeDownloadName(std::string_view suggested) {
    const std::string_view name = UnicodeText::trimmed(suggested);
    if (name.empty()) return "download";

    std::string out;
    out.reserve(name.size());
    for (std::size_t offset = 0; offset < name.size();) {
        const std::size_t start = offset;
        const char32_t c = UnicodeText::next(name, offset);
        // Every "/" goes, even one that a combining mark joins into a larger character:
        // otherwise the name could still reach into another folder.
        if (c == U'/' || c == U':') {
            out.push_back('-');
            continue;
        }
        if (UnicodeText::isRegexLineTerminator(c)) {
            if (c == U'\r' && offset < name.size() && name[offset] == '\n') ++offset;
            out.push_back('-');
            continue;
        }
        out.append(name.substr(start, offset - start));
    }
    if (out == "." || out == "..") return "download";
    return out;
}

}  // namespace qb::NavigationPolicy
