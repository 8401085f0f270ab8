// RFC 3986 reference parsing, resolution (section 5.2) and recomposition (section 5.3).
#include "core/url/Url.h"

#include <arpa/inet.h>

#include <charconv>

#include "core/base/Decimal.h"
#include "core/base/UnicodeText.h"
#include "core/base/Utf8.h"

namespace qb {

namespace {

bool isAlpha(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }
bool isHex(unsigned char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Non-ASCII bytes count as unreserved so internationalised addresses parse; the whole text
// is checked to be valid UTF-8 first.
bool isUnreserved(unsigned char c) {
    // Any caller that must stay within ASCII has to refuse bytes from 0x80 itself, as isIpLiteral
    // does.
    return isAlpha(c) || isDigit(c) || c == '-' || c == '.' || c == '_' || c == '~' || c >= 0x80;
}

bool isSubDelim(unsigned char c) {
    switch (c) {
    case '!': case '$': case '&': case '\'': case '(': case ')':
    case '*': case '+': case ',': case ';': case '=':
        return true;
    default:
        return false;
    }
}

// Every character is allowed by `allowed` or starts a well-formed percent-encoding.
template <typename Allowed>
bool matches(std::string_view text, Allowed allowed) {
    // Empty text passes, so an empty user info, host, query, fragment or path is accepted by this
    // check.
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '%') {
            // Both digits must lie inside the text: "%4" has size 2 and fails at i = 0, while
            // "%41" has size 3 and goes on.
            if (i + 2 >= text.size()) return false;
            if (!isHex(static_cast<unsigned char>(text[i + 1])) || !isHex(static_cast<unsigned char>(text[i + 2])))
                return false;
            // Skips the two digits; the loop's own step then passes the last of the three
            // characters.
            i += 2;
            continue;
        }
        if (!allowed(c)) return false;
    }
    return true;
}

bool isPchar(unsigned char c) { return isUnreserved(c) || isSubDelim(c) || c == ':' || c == '@'; }
bool isPathChar(unsigned char c) { return isPchar(c) || c == '/'; }
bool isQueryChar(unsigned char c) { return isPchar(c) || c == '/' || c == '?'; }
bool isUserInfoChar(unsigned char c) { return isUnreserved(c) || isSubDelim(c) || c == ':'; }
bool isRegNameChar(unsigned char c) { return isUnreserved(c) || isSubDelim(c); }

bool isScheme(std::string_view text) {
    // The first character must be a letter, so "1a:b" has no scheme, and Url::parse then refuses
    // it for the colon in its first segment.
    if (text.empty() || !isAlpha(static_cast<unsigned char>(text[0]))) return false;
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (!isAlpha(c) && !isDigit(c) && c != '+' && c != '-' && c != '.') return false;
    }
    return true;
}

// Host names compare case-insensitively, so keep them in one case; non-ASCII letters
// (internationalised names written in Unicode) take the root locale's full lower-casing.
std::string lowerHost(std::string_view host) { return UnicodeText::lowercased(host); }

// "[" IPv6address / IPvFuture "]", the brackets included in `literal`.
bool isIpLiteral(std::string_view literal) {
    // The minimum of three characters guarantees that inner is not empty, which inner[0] below
    // relies on.
    if (literal.size() < 3 || literal.front() != '[' || literal.back() != ']') return false;
    const std::string_view inner = literal.substr(1, literal.size() - 2);
    if (inner[0] == 'v' || inner[0] == 'V') {
        const std::size_t dot = inner.find('.');
        // At least one hexadecimal digit must stand between "v" and the dot, and at least one
        // character after it. In "v1.a" the dot is at 2 and passes; in "v.a" it is at 1 and fails.
        if (dot == std::string_view::npos || dot < 2 || dot + 1 >= inner.size()) return false;
        for (const char c : inner.substr(1, dot - 1)) {
            if (!isHex(static_cast<unsigned char>(c))) return false;
        }
        for (const char ch : inner.substr(dot + 1)) {
            const auto c = static_cast<unsigned char>(ch);
            if (c >= 0x80 || !(isUnreserved(c) || isSubDelim(c) || c == ':')) return false;
        }
        return true;
    }
    // inet_pton needs a terminated string, and the view ends in the middle of the address, so the
    // text is copied.
    const std::string address(inner);
    in6_addr parsed;
    return inet_pton(AF_INET6, address.c_str(), &parsed) == 1;
}

// Fills url as it goes, so after a false result some parts may already be set and the caller must
// drop the whole object, as Url::parse does.
bool parseAuthority(std::string_view authority, Url& url) {
    // Splitting at the last "@" leaves any earlier one in the user info, where it is not an
    // allowed character, so "a@b@c" is refused.
    const std::size_t at = authority.rfind('@');
    if (at != std::string_view::npos) {
        const std::string_view userInfo = authority.substr(0, at);
        if (!matches(userInfo, isUserInfoChar)) return false;
        url.userInfo = std::string(userInfo);
        authority.remove_prefix(at + 1);
    }
    std::string_view host = authority;
    std::string_view port;
    bool hasPort = false;
    // Brackets are handled before the search for a port, because the colons of an IPv6 address
    // would otherwise be taken for the port's.
    if (!authority.empty() && authority.front() == '[') {
        const std::size_t close = authority.find(']');
        if (close == std::string_view::npos) return false;
        host = authority.substr(0, close + 1);
        if (!isIpLiteral(host)) return false;
        const std::string_view after = authority.substr(close + 1);
        if (!after.empty()) {
            if (after.front() != ':') return false;
            hasPort = true;
            port = after.substr(1);
        }
    } else {
        // The first colon ends the host. In "h:80:90" the port text is "80:90", which fails the
        // digit test below.
        const std::size_t colon = authority.find(':');
        if (colon != std::string_view::npos) {
            host = authority.substr(0, colon);
            hasPort = true;
            port = authority.substr(colon + 1);
        }
        if (!matches(host, isRegNameChar)) return false;
    }
    // An empty port, as in "host:", is accepted and stays unset, so text() writes the address
    // without the colon.
    if (hasPort && !port.empty()) {
        for (const char c : port) {
            if (!isDigit(static_cast<unsigned char>(c))) return false;
        }
        unsigned value = 0;
        const auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), value);
        // Catches both numbers too large for unsigned and those that fit it but not 16 bits,
        // before the narrowing cast. Leading zeros are allowed and lost: "0080" is stored as 80.
        if (error != std::errc() || end != port.data() + port.size() || value > 65535) return false;
        url.port = static_cast<std::uint16_t>(value);
    }
    url.host = lowerHost(host);
    return true;
}

// RFC 3986 section 5.2.4.
std::string removeDotSegments(std::string_view input) {
    // Moves segments from input to output, each with its leading slash. For "/a/b/../c" the output
    // grows to "/a/b", "/../" cuts it back to "/a", and "/c" is added, giving "/a/c".
    std::string output;
    while (!input.empty()) {
        if (input.starts_with("../")) {
            input.remove_prefix(3);
        } else if (input.starts_with("./")) {
            input.remove_prefix(2);
        } else if (input.starts_with("/./")) {
            // Two characters go and the second slash stays, since it begins the next segment.
            input.remove_prefix(2);
        } else if (input == "/.") {
            input = "/";
        } else if (input.starts_with("/../") || input == "/..") {
            if (input == "/..") {
                // A final "/.." leaves a slash to be copied, so "/a/b/.." becomes "/a/" and still
                // names a directory.
                input = "/";
            } else {
                input.remove_prefix(3);
            }
            const std::size_t last = output.rfind('/');
            // Removes the last segment together with its slash. With nothing in the output this
            // erases nothing, so "/../a" cannot climb above the root and gives "/a".
            output.erase(last == std::string::npos ? 0 : last);
        } else if (input == "." || input == "..") {
            input = {};
        } else {
            // The search starts after a leading slash, so the slash goes along with its segment
            // and at least one character is used up in each round.
            const std::size_t next = input.find('/', input.front() == '/' ? 1 : 0);
            const std::size_t length = next == std::string_view::npos ? input.size() : next;
            output.append(input.substr(0, length));
            input.remove_prefix(length);
        }
    }
    return output;
}

// Puts the relative path in place of whatever follows the base's last slash: "/a/b" with "c" gives
// "/a/c". A base with a host but no path needs the slash added, or host and path would run
// together.
std::string mergePaths(const Url& base, const std::string& reference) {
    if (base.host.has_value() && base.path.empty()) return "/" + reference;
    const std::size_t slash = base.path.rfind('/');
    if (slash == std::string::npos) return reference;
    return base.path.substr(0, slash + 1) + reference;
}

// The character must already have passed isHex; anything outside the first two ranges is treated
// as an upper-case digit.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return c - 'A' + 10;
}

}  // namespace

// Takes the text apart from the outside in: scheme, fragment, query, authority, and what remains
// is the path. Each step relies on the earlier ones having removed their part from rest.
std::optional<Url> Url::parse(std::string_view text) {
    if (text.empty() || !Utf8::isValid(text)) return std::nullopt;
    Url url;
    std::string_view rest = text;

    // A colon marks a scheme only when it comes before any "/", "?" or "#", so in "a/b:c" it
    // belongs to the path.
    const std::size_t delimiter = rest.find_first_of(":/?#");
    if (delimiter != std::string_view::npos && rest[delimiter] == ':' && isScheme(rest.substr(0, delimiter))) {
        url.scheme = UnicodeText::asciiLowercased(rest.substr(0, delimiter));
        rest.remove_prefix(delimiter + 1);
    }

    // The fragment must come off before the query, because a "?" after "#" belongs to the
    // fragment. A second "#" fails the character check.
    const std::size_t hash = rest.find('#');
    if (hash != std::string_view::npos) {
        const std::string_view fragment = rest.substr(hash + 1);
        if (!matches(fragment, isQueryChar)) return std::nullopt;
        url.fragment = std::string(fragment);
        rest = rest.substr(0, hash);
    }
    const std::size_t question = rest.find('?');
    if (question != std::string_view::npos) {
        const std::string_view query = rest.substr(question + 1);
        if (!matches(query, isQueryChar)) return std::nullopt;
        url.query = std::string(query);
        rest = rest.substr(0, question);
    }

    if (rest.starts_with("//")) {
        rest.remove_prefix(2);
        // The query and fragment are already gone, so only a slash can end the authority. Without
        // one, substr takes all the rest and the path is empty.
        const std::size_t slash = rest.find('/');
        const std::string_view authority = rest.substr(0, slash);
        if (!parseAuthority(authority, url)) return std::nullopt;
        rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash);
    } else if (!url.hasScheme()) {
        // A relative path's first segment cannot hold ":": it would read as a scheme.
        const std::string_view firstSegment = rest.substr(0, rest.find('/'));
        if (firstSegment.find(':') != std::string_view::npos) return std::nullopt;
    }
    if (!matches(rest, isPathChar)) return std::nullopt;
    url.path = std::string(rest);
    return url;
}

std::optional<Url> Url::parse(std::string_view reference, std::string_view base) {
    const std::optional<Url> baseUrl = parse(base);
    // A base without a scheme is refused here, while resolvedAgainst would hand back the reference
    // unchanged.
    if (!baseUrl || !baseUrl->hasScheme()) return std::nullopt;
    const std::optional<Url> referenceUrl = parse(reference);
    if (!referenceUrl) return std::nullopt;
    return referenceUrl->resolvedAgainst(*baseUrl);
}

Url Url::resolvedAgainst(const Url& base) const {
    if (!base.hasScheme()) return *this;
    Url target;
    // A reference with its own scheme takes nothing from the base, even when both schemes are
    // equal. Only its dot segments are removed.
    if (hasScheme()) {
        target = *this;
        target.path = removeDotSegments(path);
        return target;
    }
    if (host.has_value()) {
        target.userInfo = userInfo;
        target.host = host;
        target.port = port;
        target.path = removeDotSegments(path);
        target.query = query;
    } else {
        if (path.empty()) {
            // The base path is taken over as it stands, without dot removal.
            target.path = base.path;
            // Presence decides, not content: the reference "?" has an empty query that replaces
            // the base's, while an empty reference or "#x" keeps it.
            target.query = query.has_value() ? query : base.query;
        } else {
            // Merging must come before dot removal, so that ".." can reach into the base. With
            // base path "/a/b/c", "../d" merges to "/a/b/../d" and ends as "/a/d".
            target.path = removeDotSegments(path.front() == '/' ? path : mergePaths(base, path));
            target.query = query;
        }
        // The authority parts are taken from the base together, so a user info or port never gets
        // joined to a different host.
        target.userInfo = base.userInfo;
        target.host = base.host;
        target.port = base.port;
    }
    target.scheme = base.scheme;
    // Set for both branches from the reference alone, so a reference without a fragment clears the
    // one in the base.
    target.fragment = fragment;
    return target;
}

// Writes a delimiter whenever its part is present, even if empty, so "a?" and "a" stay different
// addresses. User info and port are written only along with a host.
std::string Url::text() const {
    std::string out;
    if (hasScheme()) {
        out += scheme;
        out += ':';
    }
    if (host.has_value()) {
        out += "//";
        if (userInfo) {
            out += *userInfo;
            out += '@';
        }
        out += *host;
        if (port) {
            out += ':';
            appendDecimal(out, *port);
        }
    }
    out += path;
    if (query) {
        out += '?';
        out += *query;
    }
    if (fragment) {
        out += '#';
        out += *fragment;
    }
    return out;
}

// Decodes in a single pass and does not look at its own output again: "%2541" becomes "%41", not
// "A". The decoded bytes need not be valid UTF-8.
std::string Url::percentDecode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && isHex(static_cast<unsigned char>(text[i + 1])) && isHex(static_cast<unsigned char>(text[i + 2]))) {
            // The first digit is the high half of the byte: "%2F" gives 2 * 16 + 15 = 47, a slash.
            out.push_back(static_cast<char>(hexValue(text[i + 1]) << 4 | hexValue(text[i + 2])));
            i += 2;
            continue;
        }
        out.push_back(text[i]);
    }
    return out;
}

// An encoded slash turns into a real one here, so segments must be split on path, not on this
// result.
std::string Url::decodedPath() const { return percentDecode(path); }

std::vector<UrlQueryItem> Url::queryItems() const {
    std::vector<UrlQueryItem> items;
    if (!query || query->empty()) return items;
    std::string_view rest = *query;
    while (true) {
        const std::size_t amp = rest.find('&');
        // Splitting comes before decoding, so an encoded "&" or "=" stays inside its name or
        // value: "a=%26b" gives the value "&b".
        const std::string_view piece = rest.substr(0, amp);
        const std::size_t equals = piece.find('=');
        UrlQueryItem item;
        item.name = percentDecode(piece.substr(0, equals));
        // Only the first "=" separates, so "a=b=c" has the value "b=c". "a=" gets an empty value,
        // while "a" gets none.
        if (equals != std::string_view::npos) item.value = percentDecode(piece.substr(equals + 1));
        items.push_back(std::move(item));
        // Tested after the item is stored, so the last piece counts too. In "a&&b" the empty
        // middle piece becomes an item with an empty name.
        if (amp == std::string_view::npos) break;
        rest.remove_prefix(amp + 1);
    }
    return items;
}

// Running this twice changes nothing more, since the escapes it writes are well formed: "100%"
// becomes "100%25" and then stays so.
std::string Url::escapedForParsing(std::string_view text) {
    constexpr char hex[] = "0123456789ABCDEF";
    auto isHex = [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); };
    // The authority is what follows "scheme://" up to the next "/", "?" or "#"; brackets of an
    // IP literal belong there.
    std::size_t authorityStart = std::string_view::npos, authorityEnd = std::string_view::npos;
    const std::size_t schemeEnd = text.find("://");
    if (schemeEnd != std::string_view::npos && schemeEnd > 0 &&
        text.substr(0, schemeEnd).find_first_of("/?#") == std::string_view::npos) {
        authorityStart = schemeEnd + 3;
        authorityEnd = text.find_first_of("/?#", authorityStart);
        if (authorityEnd == std::string_view::npos) authorityEnd = text.size();
    }
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        const bool inAuthority = authorityStart != std::string_view::npos && i >= authorityStart && i < authorityEnd;
        bool escape = c <= 0x20 || c == 0x7F || std::string_view("\"<>\\^`{|}").find(static_cast<char>(c)) != std::string_view::npos;
        if ((c == '[' || c == ']') && !inAuthority) escape = true;
        // Only the "%" itself is escaped and the characters after it are judged on their own, so
        // "%zz" becomes "%25zz".
        if (c == '%' && !(i + 2 < text.size() && isHex(text[i + 1]) && isHex(text[i + 2]))) escape = true;
        if (!escape) {
            out += static_cast<char>(c);
            continue;
        }
        out += '%';
        // The high half of the byte comes first: a space, 0x20, is written as "%20".
        out += hex[c >> 4];
        out += hex[c & 0x0F];
    }
    return out;
}

}  // namespace qb
