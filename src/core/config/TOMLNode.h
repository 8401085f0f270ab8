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
struct TOMLHeader {
    TOMLPath path;
    std::string trailing;
    friend bool operator==(const TOMLHeader&, const TOMLHeader&) = default;
};

// One assignment. `table` is the full path of the table the key belongs to (the header in
// force plus the dotted prefix of the key); `key` is the last component.
struct TOMLKey {
    TOMLPath table;
    std::string key;
    TOMLValue value;
    std::string trailing;
    friend bool operator==(const TOMLKey&, const TOMLKey&) = default;
};

using TOMLNode = std::variant<TOMLRaw, TOMLHeader, TOMLKey>;

}  // namespace qb
