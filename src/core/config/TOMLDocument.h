// The comment-keeping TOML document: a node list that mirrors the file line by line and the
// targeted edits that every writer of the configuration goes through.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/config/TOMLNode.h"

namespace qb {

struct TOMLDocument {
    std::vector<TOMLNode> nodes;

    // Reads a text with line-feed line ends. Throws QuillbayError::config
    // ("Config line <n>: <problem>") on the first syntax error.
    static TOMLDocument parse(std::string_view text);

    // Every key of exactly this table, in document order, repeats included.
    std::vector<std::pair<std::string, TOMLValue>> pairs(const TOMLPath& table) const;

    // The path of every header one component longer than `parent` and starting with it, in
    // document order, repeats included.
    std::vector<TOMLPath> headers(const TOMLPath& parent) const;

    // Replaces the value of the first key with this table and key, keeping its place and its
    // comment, and drops later repeats of it (the reader of the configuration takes the last
    // one, so a kept repeat would hide the change). Without such a key, inserts it after the
    // last key of the table (after its header when it has none), before the blank lines and
    // comments that lead the next header; a missing header is created at the end of the file.
    void set(const TOMLPath& table, std::string_view key, TOMLValue value);

    // Removes every key with this table and key, with its end-of-line comment.
    void remove(const TOMLPath& table, std::string_view key);

    // Gives the first key `from` of this table the name `to`, keeping its value, its place and
    // its comment, and drops every other key `to` and `from` of the table. Nothing changes
    // without a key `from`.
    void rename(const TOMLPath& table, std::string_view from, std::string_view to);

    // Removes every section headed exactly by `path`: the header and everything up to the next
    // header. Without such a header, removes the keys of that table written in dotted form.
    // Sub-tables with their own headers stay.
    void removeTable(const TOMLPath& path);

    // The document as text (renderTOML).
    std::string render() const;

    // parse(text).render(), rendered statement by statement without keeping the nodes: the
    // cost of showing a file is little more than reading it. Throws as parse.
    static std::string renderParsed(std::string_view text);

    friend bool operator==(const TOMLDocument&, const TOMLDocument&) = default;

private:
    void ensureTable(const TOMLPath& path);
    std::size_t insertionIndex(const TOMLPath& path) const;
    std::size_t skipBlank(std::size_t index, std::size_t floor) const;
    // The place after the last key or header before `index`, not below `floor`.
    std::size_t afterLastStatement(std::size_t index, std::size_t floor) const;
};

}  // namespace qb
