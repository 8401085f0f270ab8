// Reader of the configuration's TOML subset: turns text into the node list of a TOMLDocument,
// keeping blank and comment lines verbatim.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/config/TOMLNode.h"

namespace qb {

// A statement as a reader that passes over blank and comment lines gets it: a header or a key,
// each filled in its own buffers, which the next statements use again.
struct TOMLStatement {
    bool isHeader = false;  // else a key
    TOMLHeader header;
    TOMLKey key;
};

class TOMLParser {
public:
    // Arrays and inline tables nested deeper than this are refused, so a hostile file cannot
    // exhaust the stack of the reader or of anything that walks the values.
    static constexpr int maxNesting = 128;

    // The text must use single line feeds as line ends; a carriage return is an ordinary
    // character here. The parser keeps a view: the text must outlive it.
    explicit TOMLParser(std::string_view text) : text_(text) {}

    // The nodes in file order. Throws QuillbayError::config with the message
    // "Config line <n>: <problem>" at the first syntax error (nesting beyond maxNesting
    // included); nothing is returned then.
    std::vector<TOMLNode> parse();

    // The next node into `node`, or false at the end of the text (`node` is then unchanged).
    // A key node is filled in place, so a caller that reads statement by statement with one
    // node reuses its buffers. Throws as parse.
    bool next(TOMLNode& node);

    // The next header or key into `statement`, blank and comment lines passed over without
    // being copied; false at the end of the text. The statement is the reader's to fill from
    // call to call: the caller changes none of it. Throws as parse.
    bool next(TOMLStatement& statement);

    // The text not read yet, and a step past a whole line of it (line feed included) that the
    // caller handled itself.
    std::string_view remaining() const { return text_.substr(pos_); }
    void skipLine(std::size_t length) {
        pos_ += length;
        ++line_;
    }

private:
    bool atEnd() const { return pos_ >= text_.size(); }
    char peek() const { return atEnd() ? '\0' : text_[pos_]; }
    [[noreturn]] void fail(std::string_view problem) const;

    void skipSpaces();
    void skipTrivia();
    // Past blank and comment lines; false when there were none.
    bool skipRawLines();
    // A statement at pos_ (not at the end): true for a header read into `header`, false for a
    // key read into `key`.
    void readHeader(TOMLHeader& header);
    // The common line `key = "text"` (a key without dots, text without escapes), filled into
    // `key` reusing its buffers; false with nothing read for any other line.
    bool readPlainAssignment(TOMLKey& key);
    void readAssignment(TOMLKey& key);
    std::string readEndOfLine();
    void readKeyPath(TOMLPath& path);
    std::string readKey();
    TOMLValue readValue();
    std::string readBasicString();
    std::string readMultilineString();
    void readEscape(std::string& out);
    TOMLValue readNumber();
    TOMLValue readArray();
    TOMLValue readInlineTable();
    void enterNesting();

    std::string_view text_;
    std::size_t pos_ = 0;
    long line_ = 1;
    int nesting_ = 0;
    TOMLPath table_;
    TOMLPath keyPath_;  // the key path being read, kept to reuse its storage
    std::uint64_t headers_ = 0;  // headers read so far
    // The statement key whose table was last set to table_, and when: it need not be set again.
    const TOMLKey* tableFilled_ = nullptr;
    std::uint64_t tableFilledAt_ = 0;
};

}  // namespace qb
