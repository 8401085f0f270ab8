// config.toml as the system knows it: the comment-keeping document plus the file's schema.
// Decodes the document into a QuillbayConfig and writes single records back key by key.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/config/AgentConfig.h"
#include "core/config/GeneralConfig.h"
#include "core/config/Layout.h"
#include "core/config/QuillbayConfig.h"
#include "core/config/TOMLDocument.h"
#include "core/config/TileRule.h"
#include "core/config/WebAppRecord.h"

namespace qb {

struct ConfigFile {
    TOMLDocument document;

    ConfigFile() = default;
    explicit ConfigFile(TOMLDocument document) : document(std::move(document)) {}

    // Turns CR LF and then every lone CR into LF and reads the text. Throws
    // QuillbayError::config ("Config line <n>: <problem>") on a syntax error; content never fails.
    explicit ConfigFile(std::string_view text);

    // The built-in default file, the one a new user gets. Never fails.
    static ConfigFile makeDefault() noexcept;
    static std::string_view defaultText();

    // The document written back as TOML text.
    std::string text() const;

    // The typed configuration. Never fails: missing or wrongly typed values give their
    // defaults, unknown keys are ignored, and apps without a usable url or rules without a
    // text tile are left out.
    QuillbayConfig decode() const;

    // Targeted setters: each changes only the keys it names (an existing key keeps its line
    // and comment, a new one lands after the last statement of its table, a missing table is
    // appended). None fails; writing the file is the caller's step.
    void setGeneral(const GeneralConfig& general);  // also version = 1 and all of [tile_hotkeys]
    void upsertApp(const WebAppRecord& app);
    void removeApp(std::string_view slug);
    void setNativeHotkey(std::string_view chord, std::string_view bundleIdentifier);
    void removeNativeHotkey(std::string_view chord);
    void upsertRule(const TileRule& rule);
    void removeRule(std::string_view id);
    void upsertLayout(const Layout& layout);  // no assignments: the table goes
    void setAgents(const AgentConfig& agents);

    // Reads the file at `path`: nothing when no file exists there. Throws
    // QuillbayError::config "Could not read <path>." when it cannot be read, is a symbolic link
    // to nothing or a loop of links, is not a regular file, is larger than
    // RegularFile::defaultMaxBytes or is not UTF-8, and the syntax error of the text when it
    // does not parse.
    static std::optional<ConfigFile> read(const std::string& path);

    // The file at `path`, or the default document in memory when there is none (nothing is
    // written). Throws as `read`.
    static ConfigFile load(const std::string& path);

    // load(path).text(), rendered while reading without keeping a document. Throws as `read`.
    static std::string loadText(const std::string& path);

    // The file at `path`; when there is none, the default document, written to `path`. A failed
    // write of that new file is ignored (the next save creates it). Throws as `read`.
    static ConfigFile loadOrCreate(const std::string& path);

    // Writes `text()` atomically with mode 0644 and returns what it wrote. Throws
    // std::filesystem::filesystem_error.
    std::string save(const std::string& path) const;

    // Equal when the texts are equal.
    friend bool operator==(const ConfigFile& a, const ConfigFile& b) { return a.text() == b.text(); }
};

}  // namespace qb
