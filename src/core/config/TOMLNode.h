// One item of a TOML document: verbatim blank and comment lines, a table header or a key.
#pragma once

#include <string>
#include <variant>
#include <vector>

#include "core/config/TOMLValue.h"

namespace qb {

// A table path such as {"apps", "mail"}; empty for the root table.
using TOMLPath = std::vector<std::string>;

// One or more consecutive blank or comment-only lines, verbatim with their line feeds (a last
// such line without a line feed is kept unchanged).
struct TOMLRaw {
    std::string text;
    friend bool operator==(const TOMLRaw&, const TOMLRaw&) = default;
};

// A header line such as [a.b]; `trailing` is its end-of-line comment including "#", or empty.
// `line` is where the header stood in the text it was read from (0 for one made in memory); it
// tells the user where to look, and takes no part in comparisons.
struct TOMLHeader {
    TOMLPath path;
    std::string trailing;
    long line = 0;
    friend bool operator==(const TOMLHeader& a, const TOMLHeader& b) {
        return a.path == b.path && a.trailing == b.trailing;
    }
};

// One assignment. `table` is the full path of the table the key belongs to (the header in
// force plus the dotted prefix of the key); `key` is the last component; `line` as for a header.
struct TOMLKey {
    TOMLPath table;
    std::string key;
    TOMLValue value;
    std::string trailing;
    long line = 0;
    friend bool operator==(const TOMLKey& a, const TOMLKey& b) {
        return a.table == b.table && a.key == b.key && a.value == b.value && a.trailing == b.trailing;
    }
};

using TOMLNode = std::variant<TOMLRaw, TOMLHeader, TOMLKey>;

}  // namespace qb
