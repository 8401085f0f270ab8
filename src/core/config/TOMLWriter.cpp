// Renders TOML nodes and values in the one normal form every writer of the file shares.
#include "core/config/TOMLWriter.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "core/base/Utf8.h"
#include "core/config/TOMLText.h"

namespace qb {

namespace {

// Characters a basic string must escape; everything else is copied as it is.
bool needsEscape(char c) { return c == '\\' || c == '"' || c == '\n' || c == '\t' || c == '\r'; }

void appendBasicString(std::string& out, std::string_view text) {
    out += '"';
    // Runs without a character to escape are copied whole.
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        i = TOMLText::plainRunEnd(text, i);
        if (i == text.size()) break;
        const char c = text[i];
        if (!needsEscape(c)) continue;
        out.append(text.data() + start, i - start);
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '"': out += "\\\""; break;
            case '\n': out += "\\n"; break;
            case '\t': out += "\\t"; break;
            default: out += "\\r"; break;
        }
        start = i + 1;
    }
    out.append(text.data() + start, text.size() - start);
    out += '"';
}

void appendMultilineString(std::string& out, std::string_view text) {
    out += "\"\"\"\n";
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (c == '"') {
            if (text.compare(i, 3, "\"\"\"") == 0) {
                out += "\\\"\\\"\\\"";
                i += 3;
                continue;
            }
            // One or two quotes at the very end would merge with the closing quotes.
            if (text.find_first_not_of('"', i) == std::string_view::npos) {
                for (; i < text.size(); ++i) out += "\\\"";
                continue;
            }
            out += '"';
        } else if (c == '\\') {
            out += "\\\\";
        } else if (c == '\r') {
            // The file reader turns every carriage return into a line feed before parsing, so
            // a bare one would not survive the next read.
            out += "\\r";
        } else {
            out += c;
        }
        ++i;
    }
    out += "\"\"\"";
}

void appendDouble(std::string& out, double value) {
    if (std::isnan(value)) {
        out += '0';
        return;
    }
    if (std::isinf(value)) {
        out += value < 0 ? "-1" : "1";
        out.append(309, '0');
        out += ".0";
        return;
    }
    constexpr double limit = 9223372036854775808.0;
    if (std::trunc(value) == value && std::fabs(value) < limit) {
        appendInteger(out, static_cast<std::int64_t>(value));
        return;
    }
    char buffer[512];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    const std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
    out += text;
    if (text.find('.') == std::string_view::npos) out += ".0";
}

void appendKeys(std::string& out, const TOMLPath& path, std::size_t from) {
    for (std::size_t i = from; i < path.size(); ++i) {
        if (i > from) out += '.';
        appendTOMLKey(out, path[i]);
    }
}

void appendTrailing(std::string& out, std::string_view trailing) {
    if (trailing.empty()) return;
    const auto first = trailing.find_first_not_of(" \t");
    const auto last = trailing.find_last_not_of(" \t");
    out += ' ';
    if (first != std::string_view::npos) out += trailing.substr(first, last - first + 1);
}

bool startsWith(const TOMLPath& path, const TOMLPath& prefix) {
    return path.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), path.begin());
}

}  // namespace

void appendInteger(std::string& out, std::int64_t number) {
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
    out.append(buffer, result.ptr);
}

// The file must stay readable as UTF-8: text that reached an edit with broken bytes is
// written with U+FFFD in their place, never raw.
void appendTOMLKey(std::string& out, std::string_view key) {
    if (!Utf8::isValid(key)) {
        appendBasicString(out, Utf8::sanitized(key));
    } else if (TOMLText::isBareKey(key)) {
        out += key;
    } else {
        appendBasicString(out, key);
    }
}

void appendTOMLString(std::string& out, std::string_view text) {
    if (!Utf8::isValid(text)) {
        appendTOMLString(out, Utf8::sanitized(text));
    } else if (text.find('\n') == std::string_view::npos) {
        appendBasicString(out, text);
    } else {
        appendMultilineString(out, text);
    }
}

void appendTOMLValue(std::string& out, const TOMLValue& value) {
    struct Visitor {
        std::string& out;
        void operator()(const std::string& text) const { appendTOMLString(out, text); }
        void operator()(bool flag) const { out += flag ? "true" : "false"; }
        void operator()(std::int64_t number) const { appendInteger(out, number); }
        void operator()(double number) const { appendDouble(out, number); }
        void operator()(const TOMLValue::Array& elements) const {
            out += '[';
            for (std::size_t i = 0; i < elements.size(); ++i) {
                if (i > 0) out += ", ";
                appendTOMLValue(out, elements[i]);
            }
            out += ']';
        }
        void operator()(const TOMLValue::Table& pairs) const {
            out += "{ ";
            for (std::size_t i = 0; i < pairs.size(); ++i) {
                if (i > 0) out += ", ";
                appendTOMLKey(out, pairs[i].first);
                out += " = ";
                appendTOMLValue(out, pairs[i].second);
            }
            out += " }";
        }
    };
    std::visit(Visitor{out}, value.storage);
}

void appendTOMLNode(std::string& out, const TOMLNode& node, TOMLPath& inForce) {
    if (const auto* raw = std::get_if<TOMLRaw>(&node)) {
        out += raw->text;
    } else if (const auto* header = std::get_if<TOMLHeader>(&node)) {
        out += '[';
        appendKeys(out, header->path, 0);
        out += ']';
        appendTrailing(out, header->trailing);
        out += '\n';
        inForce = header->path;
    } else if (const auto* key = std::get_if<TOMLKey>(&node)) {
        // A key of a deeper table keeps its dotted prefix relative to the header in force.
        // A table outside that header cannot be expressed here; its full path is the
        // closest reading.
        const std::size_t from = startsWith(key->table, inForce) ? inForce.size() : 0;
        if (key->table.size() > from) {
            appendKeys(out, key->table, from);
            out += '.';
        }
        appendTOMLKey(out, key->key);
        out += " = ";
        appendTOMLValue(out, key->value);
        appendTrailing(out, key->trailing);
        out += '\n';
    }
}

namespace {

// The end of a key at `at` that renders as written, or 0.
std::size_t verbatimKeyEnd(std::string_view text, std::size_t at) {
    if (at < text.size() && text[at] == '"') {
        const std::size_t close = TOMLText::plainRunEnd(text, at + 1);
        if (close == text.size() || text[close] != '"') return 0;
        // Quotes are kept only around a key that is not bare; an ASCII character outside the
        // bare set settles that without looking at the rest.
        const std::string_view inside = text.substr(at + 1, close - at - 1);
        const bool mustQuote = inside.empty() || std::any_of(inside.begin(), inside.end(), [](char c) {
                                   return static_cast<unsigned char>(c) < 0x80 && !TOMLText::isBareKeyByte(c);
                               });
        return mustQuote && Utf8::isValid(inside) ? close + 1 : 0;
    }
    return at + TOMLText::bareKeyLength(text, at);
}

// The end of a value at `at` that renders as written, or 0.
std::size_t verbatimValueEnd(std::string_view text, std::size_t at) {
    const std::string_view rest = text.substr(at);
    if (rest.starts_with('"')) {
        const std::size_t close = TOMLText::plainRunEnd(text, at + 1);
        // "" followed by a quote opens a multi-line string.
        if (close == text.size() || text[close] != '"' || (close == at + 1 && rest.starts_with("\"\"\""))) return 0;
        // Broken bytes are written as U+FFFD.
        return Utf8::isValid(text.substr(at + 1, close - at - 1)) ? close + 1 : 0;
    }
    if (rest.starts_with("true")) return at + 4;
    if (rest.starts_with("false")) return at + 5;
    if (rest.starts_with("[]")) return at + 2;
    // Integers without a sign, leading zeros or more digits than any int64 holds; -0 is written 0.
    std::size_t digits = at + (rest.starts_with('-') ? 1 : 0);
    const std::size_t first = digits;
    while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') ++digits;
    const std::size_t count = digits - first;
    if (count == 0 || count > 18 || (count > 1 && text[first] == '0') || (first > at && text[first] == '0')) return 0;
    return digits;
}

}  // namespace

std::size_t verbatimAssignmentLength(std::string_view text) {
    const std::size_t keyEnd = verbatimKeyEnd(text, 0);
    if (keyEnd == 0 || text.compare(keyEnd, 3, " = ") != 0) return 0;
    const std::size_t valueEnd = verbatimValueEnd(text, keyEnd + 3);
    if (valueEnd == 0 || valueEnd >= text.size() || text[valueEnd] != '\n') return 0;
    return valueEnd + 1;
}

std::string renderTOMLKey(std::string_view key) {
    std::string out;
    appendTOMLKey(out, key);
    return out;
}

std::string renderTOMLString(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    appendTOMLString(out, text);
    return out;
}

std::string renderTOMLValue(const TOMLValue& value) {
    std::string out;
    appendTOMLValue(out, value);
    return out;
}

std::string renderTOML(const std::vector<TOMLNode>& nodes) {
    std::string out;
    out.reserve(nodes.size() * 40);
    TOMLPath inForce;
    for (const auto& node : nodes) appendTOMLNode(out, node, inForce);
    return out;
}

}  // namespace qb
