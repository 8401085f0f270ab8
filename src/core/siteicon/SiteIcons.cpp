// Icon candidates from page text and manifests, and their ranking. The page is scanned by
// hand (no regex engine sees downloaded HTML), matching "<link\b[^>]*>" case-insensitively
// and reading attributes as "\bNAME\s*=\s*("[^"]*"|'[^']*'|[^\s>]+)" would.
#include "core/siteicon/SiteIcons.h"

#include <charconv>
#include <limits>

#include "core/base/QuillbayError.h"
#include "core/base/UnicodeText.h"
#include "core/json/JSONReader.h"
#include "core/url/Url.h"

namespace qb::SiteIcons {

namespace {

// Turns page and manifest text into lists of icon candidates and picks one address by score. For a
// page, whole link tags are cut out first, then each attribute is looked up by a fresh scan of its
// tag; a manifest goes through the JSON reader instead. Both paths resolve addresses and parse
// sizes with the same helpers, so their candidates can be put in one list and compared. No state
// is kept between calls. Tags are views into the page text, which must stay alive while they are
// in use.
char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Only `text` is folded, so `lowerWord` must already be lower case or its capitals can never
// match.
bool equalsIgnoringAsciiCase(std::string_view text, std::string_view lowerWord) {
    if (text.size() != lowerWord.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (asciiLower(text[i]) != lowerWord[i]) return false;
    }
    return true;
}

// The absolute address of `address` (spaces escaped) against `base`; none for data: addresses, unparsable
// texts and anything but an http or https address with a host (the only icons we fetch).
std::optional<std::string> resolve(std::string_view address, std::string_view base) {
    if (address.starts_with("data:")) return std::nullopt;
    // Pages write icon links with spaces ("/icons/app icon.png"), which browsers accept.
    std::string spaced;
    for (const char c : address) spaced += c == ' ' ? std::string("%20") : std::string(1, c);
    const std::optional<Url> url = Url::parse(spaced, base);
    if (!url || !url->isWebAddress()) return std::nullopt;
    return url->text();
}

// Every "<link\b[^>]*>" in the page, in document order.
std::vector<std::string_view> linkTags(std::string_view html) {
    std::vector<std::string_view> tags;
    std::size_t from = 0;
    while (from < html.size()) {
        const std::size_t open = html.find('<', from);
        if (open == std::string_view::npos) break;
        // Moving on before the checks lets every `continue` make progress, and a "<" directly
        // before "<link" does not hide the tag.
        from = open + 1;
        if (!equalsIgnoringAsciiCase(html.substr(open, 5), "<link")) continue;
        std::size_t after = open + 5;
        // The character after the name must not continue a word: "<link>" and "<link rel" pass,
        // "<linker>" does not.
        if (after < html.size() && UnicodeText::isRegexWord(UnicodeText::next(html, after))) continue;
        const std::size_t close = html.find('>', open + 5);
        // Without a closing ">" no later "<link" can match either.
        if (close == std::string_view::npos) break;
        tags.push_back(html.substr(open, close - open + 1));
        from = close + 1;
    }
    return tags;
}

void skipSpaces(std::string_view text, std::size_t& offset) {
    while (offset < text.size()) {
        std::size_t after = offset;
        // The character is read through a copy of the offset, so `offset` stays on the first
        // non-space, or at the end of the text.
        if (!UnicodeText::isRegexSpace(UnicodeText::next(text, after))) return;
        offset = after;
    }
}

// The value at `offset` (just after "=" and spaces): "…", '…' or a bare run.
std::optional<std::string> valueAt(std::string_view tag, std::size_t offset) {
    if (offset >= tag.size()) return std::nullopt;
    const char quote = tag[offset];
    if (quote == '"' || quote == '\'') {
        const std::size_t close = tag.find(quote, offset + 1);
        // An empty quoted value gives an empty text, not none, so the attribute counts as present.
        if (close != std::string_view::npos) return std::string(tag.substr(offset + 1, close - offset - 1));
        // An unclosed quote falls through to the bare form, which takes the quote along.
    }
    std::size_t end = offset;
    while (end < tag.size()) {
        std::size_t after = end;
        const char32_t c = UnicodeText::next(tag, after);
        if (c == U'>' || UnicodeText::isRegexSpace(c)) break;
        end = after;
    }
    // Nothing stands before the ">" or space, as in "rel=>"; none makes attribute() look for a
    // later occurrence.
    if (end == offset) return std::nullopt;
    return std::string(tag.substr(offset, end - offset));
}

std::optional<std::string> manifestHref(const std::vector<std::string_view>& tags) {
    for (const std::string_view tag : tags) {
        const std::string rel = UnicodeText::lowercased(detail::attribute("rel", tag).value_or(""));
        if (rel.find("manifest") == std::string::npos) continue;
        // A manifest tag without a usable href is passed over for the next one. The address is not
        // resolved here, so one that fails to resolve later is not replaced by another tag's.
        if (auto href = detail::attribute("href", tag)) return href;
    }
    return std::nullopt;
}

std::int64_t saturatingAdd(std::int64_t a, std::int64_t b) {
    std::int64_t sum;
    if (!__builtin_add_overflow(a, b, &sum)) return sum;
    // Two numbers overflow only when they have the same sign, so the sign of `b` alone tells which
    // limit was crossed.
    return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
}

// A decimal integer with an optional leading sign, the whole text; none otherwise.
std::optional<std::int64_t> readInteger(std::string_view text) {
    if (text.starts_with('+')) {
        text.remove_prefix(1);
        // from_chars reads a "-" but no "+", so the plus is cut off by hand. The digit check keeps
        // "+-5" from being read as -5.
        if (text.empty() || text[0] < '0' || text[0] > '9') return std::nullopt;
    }
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character that is no digit, so "16px" is caught by `end`; a
    // number too large for 64 bits is caught by `error`.
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

}  // namespace

namespace detail {

std::optional<std::string> attribute(std::string_view name, std::string_view tag) {
    if (name.empty()) return std::nullopt;
    const std::string lowerName = UnicodeText::asciiLowercased(name);
    // The length is added on the left because subtracting it from a shorter tag's size would wrap
    // around. A position that fails any test below only moves the scan one byte on.
    for (std::size_t at = 0; at + lowerName.size() <= tag.size(); ++at) {
        if (!equalsIgnoringAsciiCase(tag.substr(at, lowerName.size()), lowerName)) continue;
        // \b before a name that starts with a word character: the character before is not one.
        if (at > 0) {
            std::size_t before = at;
            if (UnicodeText::isRegexWord(UnicodeText::previous(tag, before))) continue;
        }
        std::size_t offset = at + lowerName.size();
        skipSpaces(tag, offset);
        // This rejects longer names that start alike: "href" is found in "hreflang", but an "l"
        // follows where "=" is needed.
        if (offset >= tag.size() || tag[offset] != '=') continue;
        ++offset;
        skipSpaces(tag, offset);
        if (auto value = valueAt(tag, offset)) return value;
    }
    return std::nullopt;
}

std::optional<std::int64_t> iconSize(const std::optional<std::string>& sizes) {
    if (!sizes) return std::nullopt;
    std::optional<std::int64_t> largest;
    std::string_view rest = *sizes;
    while (!rest.empty()) {
        const std::size_t cut = rest.find_first_of(" ,");
        const std::string_view piece = rest.substr(0, cut);
        // Each separator ends one piece, so "16x16, 32x32" splits into "16x16", an empty piece
        // that is skipped, and "32x32"; the result is 32.
        rest = cut == std::string_view::npos ? std::string_view{} : rest.substr(cut + 1);
        if (piece.empty()) continue;
        // Only the part before the first "x" counts. A piece without one is read whole, so "48"
        // gives 48 while "any" gives none and is skipped.
        const std::optional<std::int64_t> width = readInteger(piece.substr(0, piece.find_first_of("xX")));
        if (width && (!largest || *width > *largest)) largest = width;
    }
    return largest;
}

std::int64_t rank(const IconCandidate& candidate) {
    // A 180 pixel apple-touch icon ending in ".png" scores 180 + 50 + 20 = 250; an ".svg" icon
    // without a size scores 32 - 10 = 22. The sizes come from downloaded text and can be near the
    // integer limits, hence the saturating sums.
    std::int64_t score = candidate.size.value_or(32);
    if (candidate.rel.find("apple-touch") != std::string::npos) score = saturatingAdd(score, 50);
    const std::string address = UnicodeText::lowercased(candidate.url);
    if (address.find(".png") != std::string::npos) score = saturatingAdd(score, 20);
    if (address.find(".svg") != std::string::npos) score = saturatingAdd(score, -10);
    return score;
}

}  // namespace detail

std::vector<IconCandidate> iconCandidatesFromHtml(std::string_view html, std::string_view baseURL) {
    std::vector<IconCandidate> candidates;
    const std::vector<std::string_view> tags = linkTags(html);
    for (const std::string_view tag : tags) {
        std::string rel = UnicodeText::lowercased(detail::attribute("rel", tag).value_or(""));
        // A substring test, so "shortcut icon" and "apple-touch-icon" both pass.
        if (rel.find("icon") == std::string::npos) continue;
        const std::optional<std::string> href = detail::attribute("href", tag);
        if (!href) continue;
        std::optional<std::string> url = resolve(*href, baseURL);
        if (!url) continue;
        candidates.push_back({std::move(*url), detail::iconSize(detail::attribute("sizes", tag)), std::move(rel)});
    }
    if (const std::optional<std::string> href = manifestHref(tags)) {
        if (std::optional<std::string> url = resolve(*href, baseURL)) {
            // The fixed word replaces the tag's own rel, because iconData and bestIconURL
            // recognise the manifest link by comparing with exactly "manifest".
            candidates.push_back({std::move(*url), std::nullopt, "manifest"});
        }
    }
    return candidates;
}

std::vector<IconCandidate> iconCandidatesFromManifest(std::string_view manifestJSON, std::string_view baseURL) {
    // Servers sometimes put a byte-order mark before the text; it is not part of the JSON.
    if (manifestJSON.starts_with("\xEF\xBB\xBF")) manifestJSON.remove_prefix(3);
    JSONValue manifest;
    try {
        manifest = JSONReader::parse(manifestJSON);
    } catch (const QuillbayError&) {
        return {};
    }
    const JSONValue* icons = manifest.find("icons");
    const JSONValue::Array* list = icons ? icons->arrayValue() : nullptr;
    if (!list) return {};
    // The whole list is checked before any candidate is built: a single entry that is no object
    // discards all the icons, whereas an object without a usable src is only skipped below.
    for (const JSONValue& icon : *list) {
        if (!icon.objectValue()) return {};
    }

    std::vector<IconCandidate> candidates;
    for (const JSONValue& icon : *list) {
        const JSONValue* src = icon.find("src");
        const std::string* address = src ? src->stringValue() : nullptr;
        if (!address || address->starts_with("data:")) continue;
        std::optional<std::string> url = resolve(*address, baseURL);
        if (!url) continue;
        const JSONValue* sizes = icon.find("sizes");
        const std::string* sizesText = sizes ? sizes->stringValue() : nullptr;
        // A "sizes" value that is not a string is treated like a missing one, so rank() falls back
        // to 32.
        candidates.push_back({std::move(*url),
                              detail::iconSize(sizesText ? std::optional<std::string>(*sizesText) : std::nullopt),
                              "manifest-icon"});
    }
    return candidates;
}

std::optional<std::string> bestIconURL(const std::vector<IconCandidate>& candidates) {
    const IconCandidate* best = nullptr;
    std::int64_t bestRank = 0;
    for (const IconCandidate& candidate : candidates) {
        if (candidate.rel == "manifest") continue;
        const std::int64_t score = detail::rank(candidate);
        // The test for `best` lets the first candidate in even with a score of zero or less. After
        // that an equal score loses, so of 250, 212 and 250 the first stays.
        if (best && score <= bestRank) continue;
        best = &candidate;
        bestRank = score;
    }
    if (!best) return std::nullopt;
    return best->url;
}

bool isPNG(std::span<const std::uint8_t> bytes) {
    // The size is tested first so that a shorter input is not read past its end.
    return bytes.size() >= 4 && bytes[0] == 0x89 && bytes[1] == 'P' && bytes[2] == 'N' && bytes[3] == 'G';
}

}  // namespace qb::SiteIcons
