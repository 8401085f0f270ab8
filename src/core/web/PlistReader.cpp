// A small recursive-descent reader for the XML property-list dialect. It accepts only what
// property lists use, so no general XML features (internal DTD subsets, external entities)
// can be smuggled in through a bundle's Info.plist.
#include "core/web/PlistReader.h"

#include <charconv>
#include <cstdint>

#include "core/base/Utf8.h"
#include "core/paths/RegularFile.h"

namespace qb::PlistReader {

namespace {

// Turns property-list text into a PlistValue tree in one forward pass. parse hands the text to a
// Reader, whose document method steps over the prolog, reads the first tag and lets readValue
// choose by its name; readArray and readDict call readValue again for what they hold. The methods
// share one position and expect it at a particular character, so skipMisc has to run before
// readTag wherever white space may stand. A failure at any depth passes up as none, and no partial
// tree is returned.
constexpr int maxDepth = 64;

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// closing and empty are never both set, as readTag refuses a tag with a slash at both ends.
struct Tag {
    std::string name;
    bool closing = false;
    bool empty = false;  // <name/>
};

// Good for one parse: the position only moves forward, and a failed read may leave it midway, so
// callers give up instead of trying another reading.
class Reader {
public:
    explicit Reader(std::string_view text) : text_(text) {}

    std::optional<PlistValue> document() {
        // skipMisc does not count a UTF-8 byte order mark as white space, so the first tag would
        // not be found behind one.
        if (text_.substr(0, 3) == "\xEF\xBB\xBF") pos_ = 3;
        if (!skipMisc(true)) return std::nullopt;
        auto tag = readTag();
        if (!tag || tag->closing) return std::nullopt;
        std::optional<PlistValue> value;
        if (tag->name == "plist") {
            if (tag->empty) return std::nullopt;
            if (!skipMisc(false)) return std::nullopt;
            auto inner = readTag();
            if (!inner || inner->closing) return std::nullopt;
            value = readValue(*inner, 0);
            if (!value || !skipMisc(false)) return std::nullopt;
            // readValue has consumed the value's own end tag, so the next tag must close plist; a
            // second value here gives none.
            auto end = readTag();
            if (!end || !end->closing || end->name != "plist") return std::nullopt;
        } else {
            value = readValue(*tag, 0);
            if (!value) return std::nullopt;
        }
        if (!skipMisc(false) || pos_ != text_.size()) return std::nullopt;
        return value;
    }

private:
    // substr throws when its start lies past the end, so this relies on pos_ never exceeding the
    // size. At the very end it yields an empty view, which matches none of the prefixes.
    bool startsWith(std::string_view prefix) const { return text_.substr(pos_, prefix.size()) == prefix; }

    bool skipTo(std::string_view terminator) {
        const size_t found = text_.find(terminator, pos_);
        if (found == std::string_view::npos) return false;
        pos_ = found + terminator.size();
        return true;
    }

    // White space, comments and (before the root only) the declaration and DOCTYPE.
    bool skipMisc(bool prolog) {
        for (;;) {
            while (pos_ < text_.size() && isSpace(text_[pos_])) ++pos_;
            if (startsWith("<!--")) {
                if (!skipTo("-->")) return false;
                continue;
            }
            if (prolog && startsWith("<?")) {
                if (!skipTo("?>")) return false;
                continue;
            }
            if (prolog && startsWith("<!DOCTYPE")) {
                // With an internal subset the first '>' may lie inside it, but the '[' that opens
                // the subset comes earlier, so the check below still sees it.
                const size_t close = text_.find('>', pos_);
                if (close == std::string_view::npos) return false;
                // An internal subset could declare entities; property lists never carry one.
                if (text_.substr(pos_, close - pos_).find('[') != std::string_view::npos) return false;
                pos_ = close + 1;
                continue;
            }
            // The end of the text counts as success too; it is the following readTag that fails
            // there.
            return true;
        }
    }

    // A start, end or empty-element tag at the current position. Attributes are skipped.
    std::optional<Tag> readTag() {
        if (pos_ >= text_.size() || text_[pos_] != '<') return std::nullopt;
        ++pos_;
        Tag tag;
        if (pos_ < text_.size() && text_[pos_] == '/') {
            tag.closing = true;
            ++pos_;
        }
        const size_t nameStart = pos_;
        while (pos_ < text_.size() && !isSpace(text_[pos_]) && text_[pos_] != '>' && text_[pos_] != '/') ++pos_;
        tag.name = std::string(text_.substr(nameStart, pos_ - nameStart));
        if (tag.name.empty()) return std::nullopt;
        char quote = 0;
        while (pos_ < text_.size()) {
            const char c = text_[pos_];
            // Inside a quoted attribute value only the same quote character matters, so a '>' or
            // "/>" in it does not end the tag.
            if (quote) {
                if (c == quote) quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '>') {
                ++pos_;
                return tag;
            } else if (c == '/' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '>') {
                if (tag.closing) return std::nullopt;
                tag.empty = true;
                pos_ += 2;
                return tag;
            }
            ++pos_;
        }
        return std::nullopt;
    }

    bool readEntity(std::string& out) {
        const size_t semicolon = text_.find(';', pos_);
        // At most 11 characters may stand between '&' and ';', so a stray ampersand cannot pair
        // with a semicolon far away. The longest code point needs 8, as in #x10FFFF.
        if (semicolon == std::string_view::npos || semicolon - pos_ > 12) return false;
        const std::string_view name = text_.substr(pos_ + 1, semicolon - pos_ - 1);
        pos_ = semicolon + 1;
        // The comma operator appends the character first and then returns true.
        if (name == "amp") return out += '&', true;
        if (name == "lt") return out += '<', true;
        if (name == "gt") return out += '>', true;
        if (name == "quot") return out += '"', true;
        if (name == "apos") return out += '\'', true;
        // The length check also guards digits[0] below, since a lone "#" would leave digits empty.
        if (name.size() < 2 || name[0] != '#') return false;
        std::string_view digits = name.substr(1);
        int base = 10;
        if (digits[0] == 'x' || digits[0] == 'X') {
            base = 16;
            digits.remove_prefix(1);
        }
        std::uint32_t code = 0;
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), code, base);
        // from_chars stops at the first character that is no digit, so the end is compared as
        // well: "#x41" gives 65, the letter A, while "#4z" is refused. A number too large for 32
        // bits sets the error.
        if (error != std::errc() || end != digits.data() + digits.size() || digits.empty()) return false;
        // Zero, surrogates and values above 0x10FFFF are not characters XML allows, and surrogates
        // have no valid UTF-8 form.
        if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
        Utf8::appendScalar(out, code);
        return true;
    }

    // Character data up to the element's end tag, which is consumed.
    std::optional<std::string> readText(const std::string& element) {
        std::string out;
        while (pos_ < text_.size()) {
            const char c = text_[pos_];
            if (c == '&') {
                if (!readEntity(out)) return std::nullopt;
                continue;
            }
            if (c != '<') {
                // Copying single bytes keeps UTF-8 intact, because '&' and '<' never occur within
                // a multi-byte sequence.
                out += c;
                ++pos_;
                continue;
            }
            // Must be tested before readTag, which would take the section for a tag. The opening
            // mark is 9 bytes long: for a section at position 0 holding a&b, the end mark is found
            // at 12, so 12 - 0 - 9 = 3 bytes are copied, with no entity decoding.
            if (startsWith("<![CDATA[")) {
                const size_t end = text_.find("]]>", pos_ + 9);
                if (end == std::string_view::npos) return std::nullopt;
                out.append(text_.substr(pos_ + 9, end - pos_ - 9));
                pos_ = end + 3;
                continue;
            }
            // A comment leaves no trace, so the text before and after it is joined.
            if (startsWith("<!--")) {
                if (!skipTo("-->")) return std::nullopt;
                continue;
            }
            auto tag = readTag();
            // Text elements hold no child elements: a start tag here, or the end tag of another
            // element, fails the parse.
            if (!tag || !tag->closing || tag->name != element) return std::nullopt;
            return out;
        }
        return std::nullopt;
    }

    std::optional<PlistValue> readValue(const Tag& tag, int depth) {
        // The root has depth 0 and each array or dict adds one, so a value at depth 64 is read and
        // one at 65 refused. This bounds the recursion, which would otherwise use stack in step
        // with the input.
        if (tag.closing || depth > maxDepth) return std::nullopt;
        const std::string& name = tag.name;
        if (name == "true" || name == "false") {
            if (!tag.empty) {
                auto text = readText(name);
                // A start tag directly followed by its end tag equals the empty-element form, but
                // even white space between them is refused.
                if (!text || !text->empty()) return std::nullopt;
            }
            return PlistValue{name == "true"};
        }
        if (name == "dict") return readDict(tag, depth);
        if (name == "array") return readArray(tag, depth);
        if (name != "string" && name != "integer" && name != "real" && name != "date" && name != "data") {
            return std::nullopt;
        }
        std::string text;
        // An empty-element tag leaves the text empty, which is a valid string but makes integer
        // and real fail below.
        if (!tag.empty) {
            auto read = readText(name);
            if (!read) return std::nullopt;
            text = std::move(*read);
        }
        if (name == "integer") return integer(text);
        if (name == "real") return real(text);
        return PlistValue{std::move(text)};
    }

    // Used for numbers only; strings, dates and data keep their surrounding white space.
    static std::string_view trimmed(std::string_view text) {
        while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
        while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
        return text;
    }

    static std::optional<PlistValue> integer(std::string_view text) {
        text = trimmed(text);
        // from_chars takes a minus sign but no plus, so " +42 " is first cut down to "42".
        if (!text.empty() && text.front() == '+') text.remove_prefix(1);
        std::int64_t number = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
        // Requiring the end to be reached refuses "12abc", and the error covers values outside 64
        // bits, such as 9223372036854775808.
        if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
        return PlistValue{number};
    }

    static std::optional<PlistValue> real(std::string_view text) {
        text = trimmed(text);
        if (!text.empty() && text.front() == '+') text.remove_prefix(1);
        double number = 0;
        // from_chars ignores the locale, so the decimal separator is a point on every system:
        // "1.5e3" gives 1500.
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
        if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
        return PlistValue{number};
    }

    std::optional<PlistValue> readArray(const Tag& tag, int depth) {
        PlistValue::Array items;
        if (tag.empty) return PlistValue{std::move(items)};
        for (;;) {
            if (!skipMisc(false)) return std::nullopt;
            auto next = readTag();
            // Stray text between items, or an array left open at the end of the text, fails here
            // because no '<' is found.
            if (!next) return std::nullopt;
            if (next->closing) {
                if (next->name != "array") return std::nullopt;
                return PlistValue{std::move(items)};
            }
            auto item = readValue(*next, depth + 1);
            if (!item) return std::nullopt;
            items.push_back(std::move(*item));
        }
    }

    std::optional<PlistValue> readDict(const Tag& tag, int depth) {
        PlistValue::Dict entries;
        if (tag.empty) return PlistValue{std::move(entries)};
        for (;;) {
            if (!skipMisc(false)) return std::nullopt;
            auto keyTag = readTag();
            if (!keyTag) return std::nullopt;
            if (keyTag->closing) {
                if (keyTag->name != "dict") return std::nullopt;
                return PlistValue{std::move(entries)};
            }
            if (keyTag->name != "key") return std::nullopt;
            std::string key;
            if (!keyTag->empty) {
                auto text = readText("key");
                if (!text) return std::nullopt;
                key = std::move(*text);
            }
            if (!skipMisc(false)) return std::nullopt;
            auto valueTag = readTag();
            if (!valueTag) return std::nullopt;
            // readValue refuses a closing tag, so a key directly followed by the end of the dict
            // gives none.
            auto value = readValue(*valueTag, depth + 1);
            if (!value) return std::nullopt;
            // Repeated keys are all kept, in document order.
            entries.push_back(PlistEntry{std::move(key), std::move(*value)});
        }
    }

    // Not owned: the caller's text must outlive the Reader. The values built from it hold their
    // own copies.
    std::string_view text_;
    // The next unread byte; at most text_.size().
    size_t pos_ = 0;
};

}  // namespace

std::optional<PlistValue> parse(std::string_view xml) { return Reader(xml).document(); }

std::optional<PlistValue> readFile(const std::string& path) {
    const std::optional<std::string> bytes = RegularFile::read(path);
    if (!bytes) return std::nullopt;
    // The result does not refer to bytes, so it stays valid after they are freed on return.
    return parse(*bytes);
}

}  // namespace qb::PlistReader
