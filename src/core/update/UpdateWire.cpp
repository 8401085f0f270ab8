// Feed address, check interval and feed decoding; see UpdateWire.h.
#include "core/update/UpdateWire.h"

#include <string>

#include "core/base/QuillbayError.h"
#include "core/json/JSONReader.h"
#include "core/url/Url.h"

namespace qb::UpdateWire {

namespace {

// ASCII classes spelled out: <cctype> follows the process locale.
bool isUnreserved(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

std::string percentEncoded(std::string_view text) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (isUnreserved(c)) {
            out += ch;
            continue;
        }
        // Everything else is escaped, so a version text can never add or change a query item.
        out += '%';
        out += hex[c >> 4];
        out += hex[c & 0x0F];
    }
    return out;
}

const std::string* textMember(const JSONValue& object, std::string_view key) {
    const JSONValue* value = object.find(key);
    return value ? value->stringValue() : nullptr;
}

}  // namespace

std::optional<std::string> url(std::string_view feed, std::string_view version) {
    std::optional<Url> address = Url::parse(feed);
    if (!address) return std::nullopt;
    address->query = "version=" + percentEncoded(version);
    return address->text();
}

bool shouldCheck(const std::optional<std::chrono::system_clock::time_point>& lastAttempt,
                 std::chrono::system_clock::time_point now, double intervalSeconds) {
    if (!lastAttempt) return true;
    const std::chrono::duration<double> elapsed = now - *lastAttempt;
    return elapsed.count() >= intervalSeconds;
}

UpdateFeed decode(std::string_view bytes) {
    const JSONValue root = JSONReader::parse(bytes);
    // A feed document is an object or an array; a bare number or string is not a JSON document
    // here, so it fails as the reader fails rather than as a feed that cannot be read.
    if (!root.objectValue() && !root.arrayValue()) {
        const std::size_t start = bytes.find_first_not_of(" \t\n\r");
        throw QuillbayError::failed("Invalid JSON at byte " + std::to_string(start + 1) +
                                    ": the top level must be an object or an array.");
    }
    if (!root.objectValue()) throw UpdateFeedError::unreadable();
    const std::string* version = textMember(root, "version");
    if (!version || version->empty()) throw UpdateFeedError::unreadable();
    UpdateFeed feed;
    feed.version = *version;
    if (const std::string* download = textMember(root, "downloadURL")) {
        feed.downloadURL = *download;
    } else if (const std::string* link = textMember(root, "url")) {
        feed.downloadURL = *link;
    }
    if (const std::string* notes = textMember(root, "notes")) feed.notes = *notes;
    return feed;
}

UpdateFeed decode(std::span<const std::uint8_t> bytes) {
    return decode(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}  // namespace qb::UpdateWire
