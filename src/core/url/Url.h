// URI references (RFC 3986): parsing into components, reference resolution and serialisation.
// Stands in for the platform URL type wherever core code reads or resolves an address.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qb {

// One item of a query, both parts percent-decoded; `value` is none for an item without "=".
struct UrlQueryItem {
    std::string name;
    std::optional<std::string> value;

    friend bool operator==(const UrlQueryItem&, const UrlQueryItem&) = default;
};

// The components of a URI or relative reference. Components other than the scheme and the
// host are kept in their written (percent-encoded) form, so text() gives the address back.
struct Url {
    std::string scheme;                    // lower-cased; empty for a relative reference
    std::optional<std::string> userInfo;   // as written, without the "@"
    std::optional<std::string> host;       // present iff there is an authority; lower-cased
                                           // (non-ASCII stays Unicode, not Punycode);
                                           // IP literals keep their brackets
    std::optional<std::uint16_t> port;     // none when absent or written empty ("host:")
    std::string path;                      // as written
    std::optional<std::string> query;      // as written, without the "?"
    std::optional<std::string> fragment;   // as written, without the "#"

    // Parses a URI or a relative reference. None for: empty text; text that is not valid
    // UTF-8; ASCII controls, space or characters outside the RFC 3986 grammar (such as
    // `"<>\^{|}` and the backtick); "%" not followed by two hexadecimal digits; a port that
    // is not decimal or exceeds 65535; a malformed IP literal; a relative reference whose
    // first path segment holds ":". Non-ASCII characters are accepted where the grammar
    // allows unreserved characters (as in internationalised addresses).
    static std::optional<Url> parse(std::string_view text);

    // Parses `reference` and resolves it against `base` (RFC 3986 section 5.2, strict).
    // None when either does not parse or the base has no scheme.
    static std::optional<Url> parse(std::string_view reference, std::string_view base);

    // This reference resolved against an absolute base (RFC 3986 section 5.2, strict); the
    // base's fragment is never carried over. When the base has no scheme the result is the
    // reference itself.
    Url resolvedAgainst(const Url& base) const;

    // The address text (RFC 3986 section 5.3).
    std::string text() const;

    bool hasScheme() const { return !scheme.empty(); }
    // True when there is an authority with a non-empty host.
    bool hasHost() const { return host.has_value() && !host->empty(); }
    // True for an http or https address with a host: the only kind the system fetches or wraps.
    bool isWebAddress() const { return (scheme == "http" || scheme == "https") && hasHost(); }

    // The path with percent-encodings decoded.
    std::string decodedPath() const;
    // The query split at "&" and then at the first "=", decoded ("+" stays "+"); empty for no
    // query, one item with an empty name for an empty query.
    std::vector<UrlQueryItem> queryItems() const;

    // Decodes every "%XY" with two hexadecimal digits; other "%" stay as they are.
    static std::string percentDecode(std::string_view text);

    // An address as a browser engine reports it, made acceptable to parse(): every ASCII
    // control, space, character outside the RFC 3986 set (`"<>\^{|}` and the backtick), "["
    // and "]" outside the authority, and "%" not followed by two hexadecimal digits become
    // "%XY" (upper-case). Non-ASCII bytes and everything else stay as they are.
    static std::string escapedForParsing(std::string_view text);

    friend bool operator==(const Url&, const Url&) = default;
};

}  // namespace qb
