// One value of the configuration's TOML subset: text, truth value, integer, float, array or
// inline table.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace qb {

struct TOMLValue {
    using Array = std::vector<TOMLValue>;
    // Inline table: pairs in the order written; a key may repeat.
    using Table = std::vector<std::pair<std::string, TOMLValue>>;
    // Alternatives in the order of the cases: string, bool, int, double, array, table.
    using Storage = std::variant<std::string, bool, std::int64_t, double, Array, Table>;

    Storage storage;

    static TOMLValue string(std::string text) { return {Storage(std::in_place_index<0>, std::move(text))}; }
    static TOMLValue boolean(bool value) { return {Storage(std::in_place_index<1>, value)}; }
    static TOMLValue integer(std::int64_t value) { return {Storage(std::in_place_index<2>, value)}; }
    static TOMLValue floating(double value) { return {Storage(std::in_place_index<3>, value)}; }
    static TOMLValue array(Array elements) { return {Storage(std::in_place_index<4>, std::move(elements))}; }
    static TOMLValue table(Table pairs) { return {Storage(std::in_place_index<5>, std::move(pairs))}; }

    // Typed views of the payload: null when the value holds another case.
    const std::string* asString() const { return std::get_if<std::string>(&storage); }
    const bool* asBool() const { return std::get_if<bool>(&storage); }
    const std::int64_t* asInteger() const { return std::get_if<std::int64_t>(&storage); }
    const double* asDouble() const { return std::get_if<double>(&storage); }
    const Array* asArray() const { return std::get_if<Array>(&storage); }
    const Table* asTable() const { return std::get_if<Table>(&storage); }

    // The payload of an integer; a double that is a whole number with -2^63 <= v < 2^63 as
    // that integer; nothing for a fraction, a whole number outside that range or another case.
    std::optional<std::int64_t> intValue() const;

    // Same case and equal payloads; int 1 and double 1.0 differ; doubles compare numerically.
    friend bool operator==(const TOMLValue& a, const TOMLValue& b) { return a.storage == b.storage; }
};

}  // namespace qb
