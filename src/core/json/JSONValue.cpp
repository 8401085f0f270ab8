// The canonical JSON writer. Output must be byte-stable: generated files are rewritten
// only when their text changes, and command output is compared by scripts.
#include "core/json/JSONValue.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>
#include <utility>

#include "core/base/Decimal.h"
#include "core/base/Icu.h"
#include "core/base/Utf8.h"

namespace qb {

namespace {

// 2^63 is exact as a double, while the largest int64 is not and would round up to it. That is why
// the upper bound is compared with < and the lower one with >=.
constexpr double twoTo63 = 9223372036854775808.0;

// In range, the conversion drops any fraction: a whole number converts back to itself.
bool isWholeInt64(double value) {
    // The range tests must come before the cast, since converting an out-of-range double to an
    // integer is undefined. -0.0 passes as whole and is therefore written as 0.
    return std::isfinite(value) && value >= -twoTo63 && value < twoTo63 &&
           static_cast<double>(static_cast<std::int64_t>(value)) == value;
}


// Shortest round-trip digits, laid out plain for decimal exponents -4..15 and in
// exponent form otherwise (sign and at least two exponent digits), like 1e-05.
void appendDouble(std::string& out, double value) {
    if (!std::isfinite(value)) {
        // NaN and the infinities have no JSON form; null keeps the document readable.
        out += "null";
        return;
    }
    // Whole numbers leave here before any exponent layout: 1e17 is written as 100000000000000000,
    // the same text as the equal integer.
    if (isWholeInt64(value)) {
        appendDecimal(out, static_cast<std::int64_t>(value));
        return;
    }
    char buffer[40];
    // Without a precision argument to_chars gives the fewest digits that read back to the same
    // double. The longest results, such as -1.7976931348623157e+308, take 24 characters, so the
    // buffer is large enough.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    const std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));

    const bool negative = text.front() == '-';
    const std::size_t ePos = text.find('e');
    std::string digits;
    // The digits are collected without sign and point, so the layouts below can place the point
    // themselves: 1.25e-03 becomes "125" with exponent -3.
    for (char c : text.substr(negative ? 1 : 0, ePos - (negative ? 1 : 0))) {
        if (c != '.') digits.push_back(c);
    }
    int exponent = 0;
    std::string_view expText = text.substr(ePos + 1);
    // from_chars accepts a minus sign but not a plus, and would leave the exponent at 0.
    if (expText.front() == '+') expText.remove_prefix(1);
    std::from_chars(expText.data(), expText.data() + expText.size(), exponent);

    if (negative) out.push_back('-');
    if (exponent >= -4 && exponent <= 15) {
        if (exponent < 0) {
            out += "0.";
            // With digits "125" and exponent -3, two zeros follow the point, giving 0.00125.
            out.append(static_cast<std::size_t>(-exponent - 1), '0');
            out += digits;
            return;
        }
        const auto integerDigits = static_cast<std::size_t>(exponent) + 1;
        if (digits.size() <= integerDigits) {
            out += digits;
            out.append(integerDigits - digits.size(), '0');
            out += ".0";
            return;
        }
        // The point goes after exponent + 1 digits: "12345" with exponent 3 becomes 1234.5.
        out.append(digits, 0, integerDigits);
        out.push_back('.');
        out.append(digits, integerDigits);
        return;
    }
    // Exponent form has one digit before the point and no point when that is the only digit:
    // 1.5e-07, but 1e-05.
    out.push_back(digits.front());
    if (digits.size() > 1) {
        out.push_back('.');
        out.append(digits, 1);
    }
    out.push_back('e');
    out.push_back(exponent < 0 ? '-' : '+');
    const int magnitude = exponent < 0 ? -exponent : exponent;
    if (magnitude < 10) out.push_back('0');
    appendDecimal(out, magnitude);
}

bool isAscii(std::string_view text) {
    // The cast matters where char is signed: bytes from 0x80 up would be negative and pass as
    // ASCII.
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The key as it sorts: NFC of its repaired text. UTF-8 byte order of that text is the
// order of its Unicode scalars.
std::string sortKey(std::string_view key) {
    // The result serves for ordering only. "e" followed by U+0301 sorts as U+00E9, but the key is
    // written in its own form. If ICU reports an error, the repaired text without normalisation is
    // used instead.
    const std::string repaired = Utf8::sanitized(key);
    const Icu::Functions& icu = Icu::functions();
    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2* nfc = icu.unorm2_getNFCInstance(&status);
    if (U_FAILURE(status)) return repaired;
    const std::u16string source = Icu::utf16(repaired);
    const std::u16string normalized = Icu::filled(
        static_cast<std::int32_t>(source.size()) + 16, status, [&](char16_t* out, std::int32_t capacity, UErrorCode& error) {
            return icu.unorm2_normalize(nfc, reinterpret_cast<const UChar*>(source.data()),
                                        static_cast<std::int32_t>(source.size()), reinterpret_cast<UChar*>(out), capacity,
                                        &error);
        });
    if (U_FAILURE(status)) return repaired;
    std::string result;
    Icu::appendUtf8(result, normalized.data(), static_cast<std::int32_t>(normalized.size()));
    return result;
}

}  // namespace

void appendQuotedJSON(std::string& out, std::string_view text) {
    // Declared outside the branch because text becomes a view of it and is read until the end of
    // the function.
    std::string repaired;
    if (!Utf8::isValid(text)) {
        repaired = Utf8::sanitized(text);
        text = repaired;
    }
    static constexpr char hex[] = "0123456789abcdef";
    out.push_back('"');
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (byte < 0x20) {
                    out += "\\u00";
                    out.push_back(hex[byte >> 4]);
                    out.push_back(hex[byte & 0xF]);
                } else {
                    out.push_back(c);
                }
        }
    }
    out.push_back('"');
}

std::string quoteJSON(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    appendQuotedJSON(out, text);
    return out;
}

std::optional<bool> JSONValue::boolValue() const {
    if (const auto* value = std::get_if<bool>(&storage_)) return *value;
    return std::nullopt;
}

std::optional<std::int64_t> JSONValue::intValue() const {
    if (const auto* value = std::get_if<std::int64_t>(&storage_)) return *value;
    // An exact match is required, not rounding: 3.0 gives 3, while 3.5 gives no value.
    if (const auto* value = std::get_if<double>(&storage_); value && isWholeInt64(*value)) {
        return static_cast<std::int64_t>(*value);
    }
    return std::nullopt;
}

std::optional<double> JSONValue::doubleValue() const {
    if (const auto* value = std::get_if<double>(&storage_)) return *value;
    // Integers beyond 2^53 may lose their last digits: 2^53 + 1 becomes 2^53.
    if (const auto* value = std::get_if<std::int64_t>(&storage_)) return static_cast<double>(*value);
    return std::nullopt;
}

// The pointers from these three accessors lead into this value, so they must not be used after it
// is assigned to or destroyed.
const std::string* JSONValue::stringValue() const { return std::get_if<std::string>(&storage_); }
const JSONValue::Array* JSONValue::arrayValue() const { return std::get_if<Array>(&storage_); }
const JSONValue::Object* JSONValue::objectValue() const { return std::get_if<Object>(&storage_); }

const JSONValue* JSONValue::find(std::string_view key) const {
    const Object* object = objectValue();
    if (object == nullptr) return nullptr;
    const auto found = object->find(key);
    // Null means the key is absent; a key whose value is JSON null gives a pointer to that value.
    return found == object->end() ? nullptr : &found->second;
}

std::string JSONValue::canonicalString() const {
    std::string out;
    write(out);
    return out;
}

std::vector<std::uint8_t> JSONValue::canonicalData() const {
    const std::string text = canonicalString();
    return {text.begin(), text.end()};
}

// Appends to one shared string all the way down, so nested values need no temporary text.
// Recursion goes as deep as the value is nested.
void JSONValue::write(std::string& out) const {
    // The kind is the variant's index cast to the enum, so the order of Kind and of the types in
    // storage_ must match, or std::get would throw.
    switch (kind()) {
        case Kind::null: out += "null"; return;
        case Kind::boolean: out += std::get<bool>(storage_) ? "true" : "false"; return;
        case Kind::integer: appendDecimal(out, std::get<std::int64_t>(storage_)); return;
        case Kind::number: appendDouble(out, std::get<double>(storage_)); return;
        case Kind::string: appendQuotedJSON(out, std::get<std::string>(storage_)); return;
        case Kind::array: {
            out.push_back('[');
            bool first = true;
            for (const JSONValue& element : std::get<Array>(storage_)) {
                if (!first) out.push_back(',');
                first = false;
                element.write(out);
            }
            out.push_back(']');
            return;
        }
        case Kind::object: {
            const Object& object = std::get<Object>(storage_);
            // Pointers to the map's entries are sorted rather than the entries, so neither keys
            // nor values are copied for the order.
            std::vector<const Object::value_type*> entries;
            entries.reserve(object.size());
            for (const auto& entry : object) entries.push_back(&entry);
            // The map already holds byte order, which is scalar order for ASCII keys;
            // only keys outside ASCII need normalising before they sort.
            const bool allAscii =
                std::all_of(object.begin(), object.end(), [](const auto& entry) { return isAscii(entry.first); });
            if (!allAscii) {
                std::vector<std::pair<std::string, const Object::value_type*>> keyed;
                keyed.reserve(entries.size());
                for (const auto* entry : entries) keyed.emplace_back(sortKey(entry->first), entry);
                // Ties (canonically equal keys) keep byte order, which the map gave.
                std::stable_sort(keyed.begin(), keyed.end(),
                                 [](const auto& a, const auto& b) { return a.first < b.first; });
                // Both lists have the same length; only the order is taken over, and the
                // normalised keys are dropped.
                for (std::size_t i = 0; i < keyed.size(); ++i) entries[i] = keyed[i].second;
            }
            out.push_back('{');
            bool first = true;
            for (const auto* entry : entries) {
                if (!first) out.push_back(',');
                first = false;
                appendQuotedJSON(out, entry->first);
                out.push_back(':');
                entry->second.write(out);
            }
            out.push_back('}');
            return;
        }
    }
}

}  // namespace qb
