// The JSON document model and its canonical writer: compact, keys sorted, whole-number
// doubles as integers, so equal values always give byte-identical text.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace qb {

class JSONValue {
public:
    using Array = std::vector<JSONValue>;
    // Transparent comparison so lookups take a string_view.
    using Object = std::map<std::string, JSONValue, std::less<>>;

    // The cases, in this order.
    enum class Kind { boolean, integer, number, string, array, object, null };

    JSONValue() noexcept : storage_(nullptr) {}  // null
    JSONValue(std::nullptr_t) noexcept : storage_(nullptr) {}
    JSONValue(bool value) noexcept : storage_(value) {}
    // Any integer type but bool. An unsigned value above the signed 64-bit range
    // becomes a double, the nearest the model can hold.
    template <std::integral T>
        requires(!std::same_as<T, bool>)
    JSONValue(T value) noexcept {
        if constexpr (std::is_unsigned_v<T> && sizeof(T) >= sizeof(std::int64_t)) {
            if (value > static_cast<T>(std::numeric_limits<std::int64_t>::max())) {
                storage_ = static_cast<double>(value);
                return;
            }
        }
        storage_ = static_cast<std::int64_t>(value);
    }
    JSONValue(double value) noexcept : storage_(value) {}
    JSONValue(std::string value) : storage_(std::move(value)) {}
    JSONValue(std::string_view value) : storage_(std::string(value)) {}
    JSONValue(const char* value) : storage_(std::string(value)) {}
    JSONValue(Array value) : storage_(std::move(value)) {}
    JSONValue(Object value) : storage_(std::move(value)) {}

    Kind kind() const noexcept { return static_cast<Kind>(storage_.index()); }
    bool isNull() const noexcept { return kind() == Kind::null; }

    // Accessors give "no value" (nullopt or nullptr) when the case does not match.
    std::optional<bool> boolValue() const;
    // The `int` payload; for a double, the value when it is a whole number with
    // -2^63 <= v < 2^63; otherwise no value (fractions, NaN, infinities, out of range).
    std::optional<std::int64_t> intValue() const;
    // The `double` payload; an `int` is given as the nearest double.
    std::optional<double> doubleValue() const;
    const std::string* stringValue() const;
    const Array* arrayValue() const;
    const Object* objectValue() const;
    // The member named `key` of an object; nullptr when absent or not an object.
    const JSONValue* find(std::string_view key) const;

    // The canonical text: compact, object keys ascending by Unicode scalar values after
    // canonical (NFC) normalisation, whole-number doubles within the signed 64-bit range
    // as integers, other doubles as the shortest text that reads back the same
    // (plain for decimal exponents -4..15, else exponent form like 1e-05), NaN and
    // infinities as null. Invalid UTF-8 in strings and keys is written as U+FFFD.
    std::string canonicalString() const;
    // The same text as bytes.
    std::vector<std::uint8_t> canonicalData() const;

    // Same case and equal payloads. int 1 and double 1.0 differ; doubles compare
    // numerically (0.0 == -0.0, NaN equals nothing); objects compare as maps.
    friend bool operator==(const JSONValue& a, const JSONValue& b) { return a.storage_ == b.storage_; }

private:
    void write(std::string& out) const;

    std::variant<bool, std::int64_t, double, std::string, Array, Object, std::nullptr_t> storage_;
};

// The text as one JSON string literal, quotes included: `"` and `\` escaped, \n \r \t,
// other controls below U+0020 as \u00XX (lower-case hex), everything else (including
// "/", U+007F and non-ASCII) as itself. Invalid UTF-8 is written as U+FFFD.
std::string quoteJSON(std::string_view text);

// Appends quoteJSON(text) to `out`.
void appendQuotedJSON(std::string& out, std::string_view text);

}  // namespace qb
