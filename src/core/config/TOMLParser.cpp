// Reads the TOML subset one character at a time, counting every consumed line feed so that
// errors name the line the reader stands on.
#include "core/config/TOMLParser.h"

#include <algorithm>

#include <charconv>
#include <limits>

#include "core/base/QuillbayError.h"
#include "core/base/Utf8.h"
#include "core/config/TOMLText.h"

namespace qb {

namespace {

bool isNumberAt(std::string_view text, std::size_t at) {
    const char c = text[at];
    if (c >= '0' && c <= '9') return true;
    if (static_cast<unsigned char>(c) < 0x80) return false;
    const auto decoded = Utf8::decode(text, at);
    return decoded.valid && TOMLText::isNumber(decoded.scalar);
}

std::size_t numberRunLength(std::string_view text, std::size_t at) {
    const std::size_t start = at;
    while (at < text.size() && isNumberAt(text, at)) {
        at += static_cast<unsigned char>(text[at]) < 0x80 ? 1 : Utf8::decode(text, at).length;
    }
    return at - start;
}

// A literal beyond the range of a double: digits before the point make it overflow to an
// infinity, otherwise it underflows to zero. Both keep the literal's sign.
double outOfRangeDouble(std::string_view literal) {
    const bool negative = !literal.empty() && literal.front() == '-';
    bool large = false;
    for (char c : literal) {
        if (c == '.') break;
        if (c >= '1' && c <= '9') large = true;
    }
    const double magnitude = large ? std::numeric_limits<double>::infinity() : 0.0;
    return negative ? -magnitude : magnitude;
}

// Leaves one level of nesting when the array or inline table has been read.
class NestingLevel {
public:
    explicit NestingLevel(int& nesting) noexcept : nesting_(nesting) {}
    NestingLevel(const NestingLevel&) = delete;
    NestingLevel& operator=(const NestingLevel&) = delete;
    ~NestingLevel() { --nesting_; }

private:
    int& nesting_;
};

}  // namespace

void TOMLParser::fail(std::string_view problem) const {
    throw QuillbayError::config("Config line " + std::to_string(line_) + ": " + std::string(problem));
}

std::vector<TOMLNode> TOMLParser::parse() {
    std::vector<TOMLNode> nodes;
    // A node per line at most: growing the list would move every node made so far.
    nodes.reserve(static_cast<std::size_t>(std::count(text_.begin(), text_.end(), '\n')) + 1);
    TOMLNode node;
    while (next(node)) nodes.push_back(std::move(node));
    return nodes;
}

bool TOMLParser::skipRawLines() {
    const std::size_t rawStart = pos_;
    while (!atEnd()) {
        const std::size_t lineStart = pos_;
        skipSpaces();
        if (!atEnd() && peek() != '\n' && peek() != '#') {
            pos_ = lineStart;
            break;
        }
        const std::size_t feed = text_.find('\n', pos_);
        if (feed != std::string_view::npos) ++line_;
        pos_ = feed == std::string_view::npos ? text_.size() : feed + 1;
    }
    return pos_ > rawStart;
}

bool TOMLParser::next(TOMLNode& node) {
    // The caller may have moved the node's buffers away since.
    tableFilled_ = nullptr;
    // Blank and comment lines in a row make one raw node, verbatim.
    const std::size_t rawStart = pos_;
    if (skipRawLines()) {
        node = TOMLRaw{std::string(text_.substr(rawStart, pos_ - rawStart))};
        return true;
    }
    if (atEnd()) return false;
    // A node that already holds a statement of the kind read is filled in place: its buffers
    // are reused when the caller reads statement by statement.
    skipSpaces();
    if (peek() == '[') {
        auto* header = std::get_if<TOMLHeader>(&node);
        readHeader(header ? *header : node.emplace<TOMLHeader>());
    } else {
        auto* key = std::get_if<TOMLKey>(&node);
        if (key == nullptr) key = &node.emplace<TOMLKey>();
        if (!readPlainAssignment(*key)) readAssignment(*key);
    }
    return true;
}

bool TOMLParser::next(TOMLStatement& statement) {
    skipRawLines();
    if (atEnd()) return false;
    skipSpaces();
    statement.isHeader = peek() == '[';
    if (statement.isHeader) {
        readHeader(statement.header);
    } else if (!readPlainAssignment(statement.key)) {
        readAssignment(statement.key);
    }
    return true;
}

bool TOMLParser::readPlainAssignment(TOMLKey& entry) {
    const auto spacesFrom = [&](std::size_t at) {
        while (at < text_.size() && (text_[at] == ' ' || text_[at] == '\t')) ++at;
        return at;
    };
    // Reads as readKeyPath would: a quoted key up to its closing quote, or a bare key of ASCII
    // characters (others may need ICU's classes: the general reader's part).
    std::size_t at = pos_;
    std::string_view key;
    if (text_[at] == '"') {
        const std::size_t close = TOMLText::plainRunEnd(text_, at + 1);
        if (close == text_.size() || text_[close] != '"') return false;
        key = text_.substr(at + 1, close - at - 1);
        at = close + 1;
    } else {
        while (at < text_.size() && TOMLText::isBareKeyByte(text_[at])) ++at;
        if (at == pos_ || (at < text_.size() && static_cast<unsigned char>(text_[at]) >= 0x80)) return false;
        key = text_.substr(pos_, at - pos_);
    }
    at = spacesFrom(at);
    if (at == text_.size() || text_[at] != '=') return false;
    at = spacesFrom(at + 1);
    // A basic string, not a multi-line one, that ends the line.
    if (at == text_.size() || text_[at] != '"') return false;
    if (at + 2 < text_.size() && text_[at + 1] == '"' && text_[at + 2] == '"') return false;
    const std::size_t close = TOMLText::plainRunEnd(text_, at + 1);
    if (close == text_.size() || text_[close] != '"') return false;
    const std::size_t end = close + 1;
    if (end < text_.size() && text_[end] != '\n') return false;

    // Under one header the statement's key keeps its table from key to key.
    if (&entry != tableFilled_ || tableFilledAt_ != headers_) {
        entry.table.assign(table_.begin(), table_.end());
        tableFilled_ = &entry;
        tableFilledAt_ = headers_;
    }
    entry.key.assign(key);
    const std::string_view value = text_.substr(at + 1, close - at - 1);
    if (auto* text = std::get_if<std::string>(&entry.value.storage)) {
        text->assign(value);
    } else {
        entry.value.storage.emplace<std::string>(value);
    }
    entry.trailing.clear();
    entry.line = line_;
    pos_ = end;
    if (pos_ < text_.size()) {
        ++pos_;
        ++line_;
    }
    return true;
}

void TOMLParser::skipSpaces() {
    while (!atEnd() && (peek() == ' ' || peek() == '\t')) ++pos_;
}

void TOMLParser::skipTrivia() {
    while (!atEnd()) {
        const char c = peek();
        if (c == ' ' || c == '\t') {
            ++pos_;
        } else if (c == '\n') {
            ++pos_;
            ++line_;
        } else if (c == '#') {
            while (!atEnd() && peek() != '\n') ++pos_;
        } else {
            return;
        }
    }
}

void TOMLParser::readHeader(TOMLHeader& header) {
    const long line = line_;
    ++pos_;
    if (peek() == '[') fail("Quillbay's config does not use array tables.");
    readKeyPath(keyPath_);
    if (peek() != ']') fail("A table header is missing ].");
    ++pos_;
    header.trailing = readEndOfLine();
    table_ = keyPath_;
    ++headers_;
    header.path = keyPath_;
    header.line = line;
}

void TOMLParser::readAssignment(TOMLKey& entry) {
    const long line = line_;
    readKeyPath(keyPath_);
    skipSpaces();
    if (peek() != '=') {
        std::string joined;
        for (std::size_t i = 0; i < keyPath_.size(); ++i) {
            if (i > 0) joined += '.';
            joined += keyPath_[i];
        }
        fail("Expected = after " + joined + ".");
    }
    ++pos_;
    skipSpaces();
    TOMLValue value = readValue();
    std::string trailing = readEndOfLine();
    entry.table.assign(table_.begin(), table_.end());
    entry.table.insert(entry.table.end(), keyPath_.begin(), keyPath_.end() - 1);
    tableFilled_ = nullptr;
    entry.key = std::move(keyPath_.back());
    entry.value = std::move(value);
    entry.trailing = std::move(trailing);
    entry.line = line;
}

std::string TOMLParser::readEndOfLine() {
    skipSpaces();
    std::string comment;
    if (peek() == '#') {
        std::size_t end = text_.find('\n', pos_);
        if (end == std::string_view::npos) end = text_.size();
        comment = std::string(TOMLText::trimSpaces(text_.substr(pos_, end - pos_)));
        pos_ = end;
    }
    // Anything else stays for the next statement, even on the same line.
    if (peek() == '\n') {
        ++pos_;
        ++line_;
    }
    return comment;
}

void TOMLParser::readKeyPath(TOMLPath& path) {
    path.clear();
    path.push_back(readKey());
    while (true) {
        const std::size_t afterKey = pos_;
        skipSpaces();
        if (peek() != '.') {
            pos_ = afterKey;
            return;
        }
        ++pos_;
        skipSpaces();
        path.push_back(readKey());
    }
}

std::string TOMLParser::readKey() {
    if (peek() == '"') return readBasicString();
    const std::size_t length = TOMLText::bareKeyLength(text_, pos_);
    if (length == 0) fail("Expected a key.");
    std::string key(text_.substr(pos_, length));
    pos_ += length;
    return key;
}

TOMLValue TOMLParser::readValue() {
    if (atEnd()) fail("Expected a value.");
    const char c = peek();
    if (c == '"') {
        if (text_.substr(pos_, 3) == "\"\"\"") return TOMLValue::string(readMultilineString());
        return TOMLValue::string(readBasicString());
    }
    if (c == '[') return readArray();
    if (c == '{') return readInlineTable();
    if (c == 't' || c == 'f') {
        // The character after the word is left for the next statement.
        if (text_.substr(pos_, 4) == "true") {
            pos_ += 4;
            return TOMLValue::boolean(true);
        }
        if (text_.substr(pos_, 5) == "false") {
            pos_ += 5;
            return TOMLValue::boolean(false);
        }
        fail("Expected true or false.");
    }
    if (c == '-' || isNumberAt(text_, pos_)) return readNumber();
    fail("Unsupported value.");
}

void TOMLParser::readEscape(std::string& out) {
    ++pos_;
    if (atEnd()) fail("A string ends in a backslash.");
    const char c = peek();
    switch (c) {
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case 'r': out += '\r'; break;
        // An escaped line feed belongs to the text and does not start a new line.
        default: out += c; break;
    }
    ++pos_;
}

std::string TOMLParser::readBasicString() {
    ++pos_;
    std::string out;
    while (true) {
        // Runs without an escape are taken whole.
        const std::size_t end = TOMLText::plainRunEnd(text_, pos_);
        out.append(text_.data() + pos_, end - pos_);
        pos_ = end;
        if (atEnd() || peek() == '\n') fail("A string is missing its closing quote.");
        if (peek() == '"') {
            ++pos_;
            return out;
        }
        if (peek() == '\\') {
            readEscape(out);
            continue;
        }
        // Other control characters (a tab, say) are part of the text.
        out += peek();
        ++pos_;
    }
}

std::string TOMLParser::readMultilineString() {
    pos_ += 3;
    if (peek() == '\n') {
        ++pos_;
        ++line_;
    }
    std::string out;
    while (true) {
        if (atEnd()) fail("A multiline string is missing its closing quotes.");
        const char c = peek();
        if (c == '"' && text_.substr(pos_, 3) == "\"\"\"") {
            pos_ += 3;
            return out;
        }
        if (c == '\\') {
            readEscape(out);
            continue;
        }
        if (c == '\n') ++line_;
        out += c;
        ++pos_;
    }
}

TOMLValue TOMLParser::readNumber() {
    const std::size_t start = pos_;
    if (peek() == '-') ++pos_;
    pos_ += numberRunLength(text_, pos_);
    bool fraction = false;
    if (peek() == '.') {
        fraction = true;
        ++pos_;
        pos_ += numberRunLength(text_, pos_);
    }
    const std::string_view literal = text_.substr(start, pos_ - start);
    const char* first = literal.data();
    const char* last = literal.data() + literal.size();
    if (fraction) {
        double value = 0;
        const auto [end, error] = std::from_chars(first, last, value);
        if (end == last && error == std::errc()) return TOMLValue::floating(value);
        if (end == last && error == std::errc::result_out_of_range) return TOMLValue::floating(outOfRangeDouble(literal));
    }
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(first, last, value);
    if (end == last && error == std::errc() && !literal.empty()) return TOMLValue::integer(value);
    fail("\u201C" + std::string(literal) + "\u201D is not a number.");
}

// Called at an opening bracket or brace; a NestingLevel made right after it leaves the level.
void TOMLParser::enterNesting() {
    if (nesting_ >= maxNesting) {
        fail("Arrays and inline tables nest more than " + std::to_string(maxNesting) + " levels deep.");
    }
    ++nesting_;
}

TOMLValue TOMLParser::readArray() {
    enterNesting();
    const NestingLevel level(nesting_);
    ++pos_;
    skipTrivia();
    TOMLValue::Array elements;
    while (true) {
        if (peek() == ']') {
            ++pos_;
            return TOMLValue::array(std::move(elements));
        }
        elements.push_back(readValue());
        skipTrivia();
        if (peek() == ',') {
            ++pos_;
            skipTrivia();
            continue;
        }
        if (peek() == ']') {
            ++pos_;
            return TOMLValue::array(std::move(elements));
        }
        fail("An array is missing ] .");
    }
}

TOMLValue TOMLParser::readInlineTable() {
    enterNesting();
    const NestingLevel level(nesting_);
    TOMLValue::Table pairs;
    while (true) {
        ++pos_;  // past "{" or ","
        skipTrivia();
        if (peek() == '}') {
            ++pos_;
            return TOMLValue::table(std::move(pairs));
        }
        std::string key = readKey();
        skipSpaces();
        if (peek() != '=') fail("Expected = in an inline table.");
        ++pos_;
        skipSpaces();
        TOMLValue value = readValue();
        pairs.emplace_back(std::move(key), std::move(value));
        skipTrivia();
        if (peek() == ',') continue;
        if (peek() == '}') {
            ++pos_;
            return TOMLValue::table(std::move(pairs));
        }
        fail("An inline table is missing } .");
    }
}

}  // namespace qb
