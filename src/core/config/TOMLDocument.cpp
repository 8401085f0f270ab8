// Targeted edits of the TOML node list: each touches only the lines concerned, so comments and
// blank lines elsewhere stay byte for byte.
#include "core/config/TOMLDocument.h"

#include <algorithm>

#include "core/config/TOMLParser.h"
#include "core/config/TOMLWriter.h"

namespace qb {

namespace {

// Paths must be equal in full: [apps.mail] does not match {"apps"}, so edits of a table never take
// a sub-table's header for its own.
bool isHeader(const TOMLNode& node, const TOMLPath& path) {
    const auto* header = std::get_if<TOMLHeader>(&node);
    return header != nullptr && header->path == path;
}

// The table of an entry already includes the dotted prefix of its key, so a.b = 1 at the root
// matches table {"a"} and key "b", wherever the line stands.
bool isKey(const TOMLNode& node, const TOMLPath& table, std::string_view key) {
    const auto* entry = std::get_if<TOMLKey>(&node);
    return entry != nullptr && entry->key == key && entry->table == table;
}

bool endsWithLineFeed(const TOMLRaw& raw) { return !raw.text.empty() && raw.text.back() == '\n'; }

// An empty text counts as blank too; one comment among the lines makes the whole raw node not
// blank.
bool isBlank(const TOMLRaw& raw) { return raw.text.find_first_not_of(" \t\n\r") == std::string::npos; }

}  // namespace

TOMLDocument TOMLDocument::parse(std::string_view text) { return TOMLDocument{TOMLParser(text).parse()}; }

std::vector<std::pair<std::string, TOMLValue>> TOMLDocument::pairs(const TOMLPath& table) const {
    std::vector<std::pair<std::string, TOMLValue>> result;
    for (const auto& node : nodes) {
        const auto* entry = std::get_if<TOMLKey>(&node);
        if (entry != nullptr && entry->table == table) result.emplace_back(entry->key, entry->value);
    }
    return result;
}

std::vector<TOMLPath> TOMLDocument::headers(const TOMLPath& parent) const {
    std::vector<TOMLPath> result;
    for (const auto& node : nodes) {
        const auto* header = std::get_if<TOMLHeader>(&node);
        // The size test also guards the comparison below, which would read past the end of a path
        // shorter than parent. For {"apps"}, {"apps", "mail"} passes, while {"apps"} and {"apps",
        // "mail", "x"} do not.
        if (header == nullptr || header->path.size() != parent.size() + 1) continue;
        if (std::equal(parent.begin(), parent.end(), header->path.begin())) result.push_back(header->path);
    }
    return result;
}

void TOMLDocument::set(const TOMLPath& table, std::string_view key, TOMLValue value) {
    const auto first = std::find_if(nodes.begin(), nodes.end(),
                                    [&](const TOMLNode& node) { return isKey(node, table, key); });
    if (first != nodes.end()) {
        std::get<TOMLKey>(*first).value = std::move(value);
        // The search for repeats starts behind the kept key, so the entry just changed cannot be
        // dropped with them.
        nodes.erase(std::remove_if(std::next(first), nodes.end(),
                                   [&](const TOMLNode& node) { return isKey(node, table, key); }),
                    nodes.end());
        return;
    }
    // This has to come before the index is worked out: it may append the header that
    // insertionIndex looks for, and a spacer before it.
    ensureTable(table);
    std::size_t index = insertionIndex(table);
    if (index > 0) {
        const auto* raw = std::get_if<TOMLRaw>(&nodes[index - 1]);
        // A comment that ends the text without a line feed would swallow the new key. With only "#
        // note" in the document the index is 1; the added line feed goes there and the key follows
        // at 2.
        if (raw != nullptr && !endsWithLineFeed(*raw)) {
            nodes.insert(nodes.begin() + static_cast<std::ptrdiff_t>(index), TOMLRaw{"\n"});
            ++index;
        }
    }
    nodes.insert(nodes.begin() + static_cast<std::ptrdiff_t>(index),
                 TOMLKey{table, std::string(key), std::move(value), ""});
}

void TOMLDocument::remove(const TOMLPath& table, std::string_view key) {
    nodes.erase(std::remove_if(nodes.begin(), nodes.end(), [&](const TOMLNode& node) { return isKey(node, table, key); }),
                nodes.end());
}

void TOMLDocument::rename(const TOMLPath& table, std::string_view from, std::string_view to) {
    const auto first = std::find_if(nodes.begin(), nodes.end(),
                                    [&](const TOMLNode& node) { return isKey(node, table, from); });
    if (first == nodes.end()) return;
    // Kept as a position, since remove_if moves nodes about and an iterator could end up at
    // another one.
    const std::size_t kept = static_cast<std::size_t>(first - nodes.begin());
    std::size_t index = 0;
    nodes.erase(std::remove_if(nodes.begin(), nodes.end(),
                               [&](const TOMLNode& node) {
                                   // The index counts nodes by their place before the removal, and
                                   // is captured by reference so that copies of the predicate
                                   // share it. Renaming a to b in the keys b, a, a keeps position
                                   // 1 and drops 0 and 2.
                                   const bool drop = index != kept && (isKey(node, table, from) || isKey(node, table, to));
                                   ++index;
                                   return drop;
                               }),
                nodes.end());
    // Searched afresh because dropping an earlier key shifts the kept one; it is now the only
    // match left.
    for (TOMLNode& node : nodes) {
        if (isKey(node, table, from)) {
            std::get<TOMLKey>(node).key = std::string(to);
            return;
        }
    }
}

void TOMLDocument::removeTable(const TOMLPath& path) {
    const bool hasHeader =
        std::any_of(nodes.begin(), nodes.end(), [&](const TOMLNode& node) { return isHeader(node, path); });
    if (!hasHeader) {
        nodes.erase(std::remove_if(nodes.begin(), nodes.end(),
                                   [&](const TOMLNode& node) {
                                       const auto* entry = std::get_if<TOMLKey>(&node);
                                       return entry != nullptr && entry->table == path;
                                   }),
                    nodes.end());
        return;
    }
    // Every section under a repeated header goes: keys of a later section would otherwise
    // survive the removal and still decode as the table.
    std::vector<TOMLNode> kept;
    kept.reserve(nodes.size());
    bool inside = false;
    for (auto& node : nodes) {
        // Each header decides anew: an equal path opens the section, any other closes it, a
        // sub-table's included. Comments just above the next header still count as inside and go
        // too.
        if (std::holds_alternative<TOMLHeader>(node)) inside = isHeader(node, path);
        if (!inside) kept.push_back(std::move(node));
    }
    nodes = std::move(kept);
}

std::string TOMLDocument::render() const { return renderTOML(nodes); }

std::string TOMLDocument::renderParsed(std::string_view text) {
    std::string out;
    // Normal forms rarely grow a line; the slack also leaves room for a caller's line feed.
    out.reserve(text.size() + text.size() / 16 + 16);
    TOMLParser parser(text);
    // One node serves all statements: the parser refills its buffers in place when the next
    // statement is of the same kind.
    TOMLNode node;
    TOMLPath inForce;
    while (true) {
        // Most lines of a file that writers made are already in normal form: they are copied.
        if (const std::size_t length = verbatimAssignmentLength(parser.remaining())) {
            out.append(parser.remaining().substr(0, length));
            parser.skipLine(length);
            continue;
        }
        // The end of the text is noticed only here, so the check above has to give 0 when nothing
        // remains.
        if (!parser.next(node)) break;
        appendTOMLNode(out, node, inForce);
    }
    return out;
}

void TOMLDocument::ensureTable(const TOMLPath& path) {
    if (path.empty()) return;
    if (std::any_of(nodes.begin(), nodes.end(), [&](const TOMLNode& node) { return isHeader(node, path); })) return;
    if (!nodes.empty()) {
        const auto* raw = std::get_if<TOMLRaw>(&nodes.back());
        // After a key or header this adds a blank line before the new header; after a comment
        // without a line feed it ends that line. Raw lines already ended get nothing more.
        if (raw == nullptr || !endsWithLineFeed(*raw)) nodes.emplace_back(TOMLRaw{"\n"});
    }
    nodes.emplace_back(TOMLHeader{path, ""});
}

std::size_t TOMLDocument::insertionIndex(const TOMLPath& path) const {
    const auto isAnyHeader = [](const TOMLNode& node) { return std::holds_alternative<TOMLHeader>(node); };
    if (path.empty()) {
        // Without any header this is the size of the list, so the whole document counts as the
        // root section.
        const auto firstHeader = static_cast<std::size_t>(std::find_if(nodes.begin(), nodes.end(), isAnyHeader) - nodes.begin());
        // Without a root key there is no statement to follow: above the first header, below
        // the comments at the top.
        const std::size_t after = afterLastStatement(firstHeader, 0);
        // Zero means that no root key exists. With "# top" as node 0 and a header as node 1 the
        // key goes to 1, below the comment; if node 0 is only blank lines, it goes to 0.
        return after > 0 ? after : skipBlank(firstHeader, 0);
    }
    // When a header is repeated, the first section takes the new key.
    const auto header = std::find_if(nodes.begin(), nodes.end(), [&](const TOMLNode& node) { return isHeader(node, path); });
    if (header == nodes.end()) return nodes.size();
    const auto next = std::find_if(std::next(header), nodes.end(), isAnyHeader);
    // The floor lies just past the header, so a section without keys takes its first one directly
    // below it, above any comments there.
    const auto floor = static_cast<std::size_t>(header - nodes.begin()) + 1;
    // With the header at 2, a key at 3, a comment at 4 and the next header at 5, the walk goes
    // from 5 back to 4, and the new key lands between the old key and the comment.
    return afterLastStatement(static_cast<std::size_t>(next - nodes.begin()), floor);
}

std::size_t TOMLDocument::afterLastStatement(std::size_t index, std::size_t floor) const {
    // Comments between the last key and the next header lead that header: a key put after
    // them would take their place, and the comment would describe the new key.
    while (index > floor && std::holds_alternative<TOMLRaw>(nodes[index - 1])) --index;
    return index;
}

// Unlike afterLastStatement, this stops at a raw node holding a comment, which keeps the comments
// at the top of the file above the first root key.
std::size_t TOMLDocument::skipBlank(std::size_t index, std::size_t floor) const {
    while (index > floor) {
        const auto* raw = std::get_if<TOMLRaw>(&nodes[index - 1]);
        if (raw == nullptr || !isBlank(*raw)) break;
        --index;
    }
    return index;
}

}  // namespace qb
