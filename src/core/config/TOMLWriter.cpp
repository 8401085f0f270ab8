// Renders TOML nodes and values in the one normal form every writer of the file shares.
#include "core/config/TOMLWriter.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "core/base/Utf8.h"
#include "core/config/TOMLText.h"

namespace qb {

namespace {

std::string basicString(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    // Runs without a character to escape are copied whole.
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t special = text.find_first_of("\\\"\n\t\r", start);
        out.append(text.substr(start, special == std::string_view::npos ? std::string_view::npos : special - start));
        if (special == std::string_view::npos) break;
        switch (text[special]) {
            case '\\': out += "\\\\"; break;
            case '"': out += "\\\""; break;
            case '\n': out += "\\n"; break;
            case '\t': out += "\\t"; break;
            case '\r': out += "\\r"; break;
        }
        start = special + 1;
    }
    out += '"';
    return out;
}

std::string multilineString(std::string_view text) {
    std::string out = "\"\"\"\n";
    out.reserve(text.size() + 16);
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
    return out + "\"\"\"";
}

std::string renderDouble(double value) {
    if (std::isnan(value)) return "0";
    if (std::isinf(value)) return std::string(value < 0 ? "-1" : "1") + std::string(309, '0') + ".0";
    constexpr double limit = 9223372036854775808.0;
    if (std::trunc(value) == value && std::fabs(value) < limit) {
        return std::to_string(static_cast<long long>(value));
    }
    char buffer[512];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    std::string text(buffer, result.ptr);
    if (text.find('.') == std::string::npos) text += ".0";
    return text;
}

std::string joinedKeys(const TOMLPath& path, std::size_t from) {
    std::string out;
    for (std::size_t i = from; i < path.size(); ++i) {
        if (i > from) out += '.';
        out += renderTOMLKey(path[i]);
    }
    return out;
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

// The file must stay readable as UTF-8: text that reached an edit with broken bytes is
// written with U+FFFD in their place, never raw.
std::string renderTOMLKey(std::string_view key) {
    if (!Utf8::isValid(key)) return basicString(Utf8::sanitized(key));
    if (TOMLText::isBareKey(key)) return std::string(key);
    return basicString(key);
}

std::string renderTOMLString(std::string_view text) {
    if (!Utf8::isValid(text)) return renderTOMLString(Utf8::sanitized(text));
    if (text.find('\n') == std::string_view::npos) return basicString(text);
    return multilineString(text);
}

std::string renderTOMLValue(const TOMLValue& value) {
    struct Visitor {
        std::string operator()(const std::string& text) const { return renderTOMLString(text); }
        std::string operator()(bool flag) const { return flag ? "true" : "false"; }
        std::string operator()(std::int64_t number) const { return std::to_string(number); }
        std::string operator()(double number) const { return renderDouble(number); }
        std::string operator()(const TOMLValue::Array& elements) const {
            std::string out = "[";
            for (std::size_t i = 0; i < elements.size(); ++i) {
                if (i > 0) out += ", ";
                out += renderTOMLValue(elements[i]);
            }
            return out + "]";
        }
        std::string operator()(const TOMLValue::Table& pairs) const {
            std::string out = "{ ";
            for (std::size_t i = 0; i < pairs.size(); ++i) {
                if (i > 0) out += ", ";
                out += renderTOMLKey(pairs[i].first) + " = " + renderTOMLValue(pairs[i].second);
            }
            return out + " }";
        }
    };
    return std::visit(Visitor{}, value.storage);
}

std::string renderTOML(const std::vector<TOMLNode>& nodes) {
    std::string out;
    out.reserve(nodes.size() * 40);
    TOMLPath inForce;
    for (const auto& node : nodes) {
        if (const auto* raw = std::get_if<TOMLRaw>(&node)) {
            out += raw->text;
        } else if (const auto* header = std::get_if<TOMLHeader>(&node)) {
            out += '[';
            out += joinedKeys(header->path, 0);
            out += ']';
            appendTrailing(out, header->trailing);
            out += '\n';
            inForce = header->path;
        } else if (const auto* key = std::get_if<TOMLKey>(&node)) {
            // A key of a deeper table keeps its dotted prefix relative to the header in force.
            // A table outside that header cannot be expressed here; its full path is the
            // closest reading.
            const std::size_t from = startsWith(key->table, inForce) ? inForce.size() : 0;
            if (key->table.size() > from) (out += joinedKeys(key->table, from)) += '.';
            out += renderTOMLKey(key->key);
            out += " = ";
            out += renderTOMLValue(key->value);
            appendTrailing(out, key->trailing);
            out += '\n';
        }
    }
    return out;
}

}  // namespace qb
