// A recursive-descent reader over a string_view. It refuses rather than guesses: the
// socket protocol must not read a request two ways.
#include "core/json/JSONReader.h"

#include <charconv>
#include <string>
#include <system_error>
#include <utility>

#include "core/base/QuillbayError.h"
#include "core/base/Utf8.h"

namespace qb::JSONReader {

namespace {

// Holds one cursor over the text, and the parse functions share it: each starts at the first
// character of its construct and leaves the cursor just past the last. The first error throws, so
// no partly built value reaches the caller.
class Parser {
public:
    explicit Parser(std::string_view text) : text_(text) {}

    // White space is skipped on both sides, and anything left after the value is an error: "1 2"
    // fails at byte 3 instead of reading as 1.
    JSONValue parseDocument() {
        skipSpace();
        JSONValue value = parseValue(0);
        skipSpace();
        if (pos_ < text_.size()) fail("unexpected text after the value");
        return value;
    }

private:
    [[noreturn]] void fail(std::string_view reason) const { failAt(pos_, reason); }

    // Offsets count from 0 inside the parser and from 1 in the message. Callers pass an earlier
    // offset when the fault belongs to the start of a construct the cursor has already moved
    // through.
    [[noreturn]] void failAt(std::size_t offset, std::string_view reason) const {
        throw QuillbayError::failed("Invalid JSON at byte " + std::to_string(offset + 1) + ": " +
                                    std::string(reason) + ".");
    }

    bool atEnd() const { return pos_ >= text_.size(); }
    char peek() const { return text_[pos_]; }

    // Just the four JSON white-space characters count; a form feed or a no-break space stops the
    // loop and is then refused by the caller.
    void skipSpace() {
        while (!atEnd()) {
            const char c = peek();
            if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return;
            ++pos_;
        }
    }

    // Near the end substr gives a shorter piece, so "tru" compares unequal without reading past
    // the text. A longer word such as "truex" passes here, and the x is refused by whatever reads
    // next.
    void expectWord(std::string_view word) {
        if (text_.substr(pos_, word.size()) != word) fail("expected a value");
        pos_ += word.size();
    }

    // The depth is the number of containers already open around this value. The first character
    // alone decides the case, so the caller must have skipped white space before.
    JSONValue parseValue(std::size_t depth) {
        if (atEnd()) fail("unexpected end of text");
        switch (peek()) {
            case '{': return parseObject(depth + 1);
            case '[': return parseArray(depth + 1);
            case '"': return JSONValue(parseString());
            case 't': expectWord("true"); return JSONValue(true);
            case 'f': expectWord("false"); return JSONValue(false);
            case 'n': expectWord("null"); return JSONValue();
            default: break;
        }
        if (peek() == '-' || (peek() >= '0' && peek() <= '9')) return parseNumber();
        fail("expected a value");
    }

    // Runs before a container reads its contents, so recursion stops here. The outermost container
    // has depth 1; 512 open containers are accepted and the 513th is refused.
    void enter(std::size_t depth) const {
        if (depth > maxDepth) fail("nesting is deeper than " + std::to_string(maxDepth) + " levels");
    }

    JSONValue parseArray(std::size_t depth) {
        enter(depth);
        ++pos_;  // [
        JSONValue::Array elements;
        skipSpace();
        if (!atEnd() && peek() == ']') {
            ++pos_;
            return JSONValue(std::move(elements));
        }
        while (true) {
            skipSpace();
            // The empty array has returned above, so a bracket at this point either follows a
            // comma, as in "[1,]", or stands where an element is due.
            if (!atEnd() && peek() == ']') fail("a trailing comma is not allowed");
            // The array passes its own depth on and parseValue adds one just for containers, so
            // siblings share a depth and scalars cost none.
            elements.push_back(parseValue(depth));
            skipSpace();
            if (atEnd()) fail("unexpected end of text");
            if (peek() == ',') {
                ++pos_;
                continue;
            }
            if (peek() == ']') {
                ++pos_;
                return JSONValue(std::move(elements));
            }
            fail("expected ',' or ']'");
        }
    }

    JSONValue parseObject(std::size_t depth) {
        enter(depth);
        ++pos_;  // {
        JSONValue::Object members;
        skipSpace();
        if (!atEnd() && peek() == '}') {
            ++pos_;
            return JSONValue(std::move(members));
        }
        while (true) {
            skipSpace();
            if (atEnd()) fail("unexpected end of text");
            if (peek() == '}') fail("a trailing comma is not allowed");
            if (peek() != '"') fail("expected a string key");
            const std::size_t keyStart = pos_;
            std::string key = parseString();
            skipSpace();
            if (atEnd()) fail("unexpected end of text");
            if (peek() != ':') fail("expected ':'");
            ++pos_;
            skipSpace();
            JSONValue value = parseValue(depth);
            // Readers disagree on which duplicate wins; refusing keeps one reading.
            if (!members.emplace(std::move(key), std::move(value)).second) failAt(keyStart, "duplicate key in object");
            skipSpace();
            if (atEnd()) fail("unexpected end of text");
            if (peek() == ',') {
                ++pos_;
                continue;
            }
            if (peek() == '}') {
                ++pos_;
                return JSONValue(std::move(members));
            }
            fail("expected ',' or '}'");
        }
    }

    // Four hex digits after "\u"; pos_ is at the first digit.
    char32_t parseHex4() {
        // The cursor is never beyond the end, so the subtraction cannot wrap. Two bytes back is
        // the backslash, where the error is reported.
        if (text_.size() - pos_ < 4) failAt(pos_ - 2, "invalid \\u escape");
        char32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = text_[pos_ + static_cast<std::size_t>(i)];
            // Each digit shifts the earlier ones up four bits: "00e9" goes through 0, 0, 0xE and
            // ends as 0xE9.
            value <<= 4;
            if (c >= '0' && c <= '9') {
                value |= static_cast<char32_t>(c - '0');
            } else if (c >= 'a' && c <= 'f') {
                value |= static_cast<char32_t>(c - 'a' + 10);
            } else if (c >= 'A' && c <= 'F') {
                value |= static_cast<char32_t>(c - 'A' + 10);
            } else {
                failAt(pos_ - 2, "invalid \\u escape");
            }
        }
        pos_ += 4;
        return value;
    }

    std::string parseString() {
        ++pos_;  // opening quote
        std::string out;
        while (true) {
            if (atEnd()) fail("unexpected end of text in a string");
            const char c = peek();
            const auto byte = static_cast<unsigned char>(c);
            if (c == '"') {
                ++pos_;
                return out;
            }
            if (byte < 0x20) fail("a control character must be escaped in a string");
            if (byte >= 0x80) {
                // A non-ASCII sequence is checked and copied as a whole, so its later bytes are
                // not looked at singly and the output stays valid UTF-8.
                const Utf8::Decoded step = Utf8::decode(text_, pos_);
                if (!step.valid) fail("invalid UTF-8 in a string");
                out.append(text_.substr(pos_, step.length));
                pos_ += step.length;
                continue;
            }
            if (c != '\\') {
                out.push_back(c);
                ++pos_;
                continue;
            }
            // Errors in an escape point at its backslash, although the cursor has moved on by the
            // time they are found.
            const std::size_t escapeStart = pos_;
            ++pos_;
            if (atEnd()) fail("unexpected end of text in a string");
            const char escaped = peek();
            ++pos_;
            switch (escaped) {
                case '"': out.push_back('"'); break;
                case '\\': out.push_back('\\'); break;
                case '/': out.push_back('/'); break;
                case 'b': out.push_back('\b'); break;
                case 'f': out.push_back('\f'); break;
                case 'n': out.push_back('\n'); break;
                case 'r': out.push_back('\r'); break;
                case 't': out.push_back('\t'); break;
                case 'u': out += parseUnicodeEscape(escapeStart); break;
                default: failAt(escapeStart, "invalid escape sequence");
            }
        }
    }

    // pos_ is just after "\u". A high surrogate must be followed by an escaped low one;
    // an unpaired surrogate has no UTF-8 form and is refused.
    std::string parseUnicodeEscape(std::size_t escapeStart) {
        char32_t scalar = parseHex4();
        // A low surrogate is meaningful only as the second half of a pair, which is consumed
        // below, so meeting one first means it stands alone.
        if (scalar >= 0xDC00 && scalar <= 0xDFFF) failAt(escapeStart, "unpaired surrogate in a \\u escape");
        if (scalar >= 0xD800 && scalar <= 0xDBFF) {
            if (text_.substr(pos_, 2) != "\\u") failAt(escapeStart, "unpaired surrogate in a \\u escape");
            pos_ += 2;
            const char32_t low = parseHex4();
            if (low < 0xDC00 || low > 0xDFFF) failAt(escapeStart, "unpaired surrogate in a \\u escape");
            scalar = 0x10000 + ((scalar - 0xD800) << 10) + (low - 0xDC00);
        }
        std::string out;
        Utf8::appendScalar(out, scalar);
        return out;
    }

    static bool isDigit(char c) { return c >= '0' && c <= '9'; }

    // The JSON grammar is checked by hand first, because from_chars is looser and would take "01"
    // or "1.". The conversion then runs over exactly the characters that passed.
    JSONValue parseNumber() {
        const std::size_t start = pos_;
        if (peek() == '-') ++pos_;
        if (atEnd() || !isDigit(peek())) fail("expected a digit");
        // A leading zero must be the whole integer part: "0", "-0" and "0.5" pass, "01" does not.
        if (peek() == '0') {
            ++pos_;
            if (!atEnd() && isDigit(peek())) failAt(start, "leading zeros are not allowed");
        } else {
            while (!atEnd() && isDigit(peek())) ++pos_;
        }
        bool integral = true;
        if (!atEnd() && peek() == '.') {
            integral = false;
            ++pos_;
            if (atEnd() || !isDigit(peek())) fail("expected a digit after the decimal point");
            while (!atEnd() && isDigit(peek())) ++pos_;
        }
        if (!atEnd() && (peek() == 'e' || peek() == 'E')) {
            integral = false;
            ++pos_;
            if (!atEnd() && (peek() == '+' || peek() == '-')) ++pos_;
            if (atEnd() || !isDigit(peek())) fail("expected a digit in the exponent");
            while (!atEnd() && isDigit(peek())) ++pos_;
        }
        const char* first = text_.data() + start;
        const char* last = text_.data() + pos_;
        // An integer too large for 64 bits falls through to the double conversion:
        // 9223372036854775808 becomes a double. "-0" fits, so it reads as the integer 0 and loses
        // its sign.
        if (integral) {
            std::int64_t value = 0;
            const auto result = std::from_chars(first, last, value);
            if (result.ec == std::errc() && result.ptr == last) return JSONValue(value);
        }
        double value = 0;
        const auto result = std::from_chars(first, last, value);
        // from_chars gives the same error for too large and too small and leaves value untouched,
        // so the text itself must tell the two apart.
        if (result.ec == std::errc::result_out_of_range) {
            // Overflow has no double to stand for it; underflow is a value too small to matter.
            if (!underflows(start)) failAt(start, "number is out of range");
            // The sign survives underflow: "-1e-400" reads as -0.0.
            return JSONValue(text_[start] == '-' ? -0.0 : 0.0);
        }
        if (result.ec != std::errc() || result.ptr != last) failAt(start, "invalid number");
        return JSONValue(value);
    }

    // Whether an out-of-range number is tiny rather than huge: its decimal exponent,
    // counted from the first non-zero digit, is negative.
    bool underflows(std::size_t start) const {
        std::size_t i = start;
        if (text_[i] == '-') ++i;
        long long position = 0;  // decimal exponent of the first non-zero digit, before the e part
        bool seenNonZero = false;
        long long integerDigits = 0;
        for (; i < pos_ && isDigit(text_[i]); ++i) {
            if (!seenNonZero && text_[i] != '0') {
                seenNonZero = true;
                position = integerDigits;
            }
            ++integerDigits;
        }
        // The power of ten of the leading digit: 1234.5 has four integer digits with the first at
        // position 0, giving 3.
        long long leadExponent = seenNonZero ? integerDigits - position - 1 : 0;
        if (i < pos_ && text_[i] == '.') {
            ++i;
            long long fractionIndex = 0;
            for (; i < pos_ && isDigit(text_[i]); ++i) {
                ++fractionIndex;
                if (!seenNonZero && text_[i] != '0') {
                    seenNonZero = true;
                    // The first decimal place is 10 to the power -1, so in 0.001 the third place
                    // gives -3.
                    leadExponent = -fractionIndex;
                }
            }
        }
        // With zero digits only, the value is zero whatever the exponent says.
        if (!seenNonZero) return true;
        long long exponent = 0;
        if (i < pos_ && (text_[i] == 'e' || text_[i] == 'E')) {
            ++i;
            bool negative = false;
            // parseNumber has already required a digit after the e and its sign, so these reads
            // stay inside the number.
            if (text_[i] == '+' || text_[i] == '-') negative = text_[i++] == '-';
            for (; i < pos_; ++i) {
                // Saturate: only the sign of the total matters.
                if (exponent < 1000000000LL) exponent = exponent * 10 + (text_[i] - '0');
            }
            if (negative) exponent = -exponent;
        }
        // "1e-400" gives 0 - 400, which is negative and so tiny; "1e400" gives 400 and is refused
        // as out of range.
        return leadExponent + exponent < 0;
    }

    // A view, not a copy: the caller's text must stay alive while parsing runs. Strings in the
    // result are built separately, so the returned value does not depend on it.
    std::string_view text_;
    std::size_t pos_ = 0;
};

}  // namespace

// Each call makes its own parser, so calls share no state.
JSONValue parse(std::string_view text) { return Parser(text).parseDocument(); }

}  // namespace qb::JSONReader
