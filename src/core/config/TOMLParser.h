// Reader of the configuration's TOML subset: turns text into the node list of a TOMLDocument,
// keeping blank and comment lines verbatim.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/config/TOMLNode.h"

namespace qb {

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
    void readHeader(TOMLNode& node);
    void readAssignment(TOMLNode& node);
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
};

}  // namespace qb
