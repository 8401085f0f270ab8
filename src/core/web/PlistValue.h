// A value of an XML property list: text, integer, real, bool, array or dictionary.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace qb {

struct PlistEntry;

struct PlistValue {
    using Array = std::vector<PlistValue>;
    using Dict = std::vector<PlistEntry>;  // document order; keys may repeat

    // <date> and <data> are kept as their element text.
    std::variant<std::string, std::int64_t, double, bool, Array, Dict> value;

    const std::string* asString() const { return std::get_if<std::string>(&value); }
    const std::int64_t* asInteger() const { return std::get_if<std::int64_t>(&value); }
    const bool* asBool() const { return std::get_if<bool>(&value); }
    const Array* asArray() const { return std::get_if<Array>(&value); }
    const Dict* asDict() const { return std::get_if<Dict>(&value); }

    // The value of the first entry named `key` of a dictionary; nullptr when this is not a
    // dictionary or has no such key.
    const PlistValue* find(std::string_view key) const;
    // find(key) when it is text, else none.
    std::optional<std::string> stringFor(std::string_view key) const;

    friend bool operator==(const PlistValue&, const PlistValue&);
};

struct PlistEntry {
    std::string key;
    PlistValue value;

    friend bool operator==(const PlistEntry&, const PlistEntry&) = default;
};

}  // namespace qb
