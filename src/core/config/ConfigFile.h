// config.toml as the system knows it: the comment-keeping document plus the file's schema.
// Decodes the document into a QuillbayConfig and writes single records back key by key.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/base/QuillbayError.h"
#include "core/config/AgentConfig.h"
#include "core/config/GeneralConfig.h"
#include "core/config/Layout.h"
#include "core/config/QuillbayConfig.h"
#include "core/config/TOMLDocument.h"
#include "core/config/TileRule.h"
#include "core/config/WebAppRecord.h"
#include "core/paths/SettledFile.h"

namespace qb {

struct ConfigRead;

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

    // ConfigFile(text).decode(), read and decoded statement by statement without keeping the
    // document. Throws as ConfigFile(text).
    static QuillbayConfig decodeText(std::string_view text);

    // Targeted setters: each changes only the keys it names (an existing key keeps its line
    // and comment, a new one lands after the last statement of its table, a missing table is
    // appended). None fails; writing the file is the caller's step.
    void setGeneral(const GeneralConfig& general);  // also version = 1 and all of [tile_hotkeys]
    void upsertApp(const WebAppRecord& app);
    void removeApp(std::string_view slug);
    void setNativeHotkey(std::string_view chord, std::string_view bundleIdentifier);
    void removeNativeHotkey(std::string_view chord);
    // The entry of `from` takes the key `to` and the value of the entry `to` (when there is
    // one), in the place and with the comment of `from`; the entry `to` had goes.
    void renameNativeHotkey(std::string_view from, std::string_view to);
    void upsertRule(const TileRule& rule);
    void removeRule(std::string_view id);
    void upsertLayout(const Layout& layout);  // no assignments: the table goes
    void setAgents(const AgentConfig& agents);

    // Reads the file at `path` once it has settled: a read that finds it empty, not UTF-8 or
    // not parsing may have met another program's save in place, so the file is read again
    // (SettledFile) until it reads, or stays the same over the pace's interval. Only a file
    // that stays empty is an empty configuration. A file still changing when the pace's limit
    // passes is unsettled: "<path> kept changing while Quillbay was reading it. Try again."
    // (QuillbayError::config), whatever the last read held. A read equal to
    // `known` (a text the caller already holds parsed) is taken as it is, without parsing it
    // again. Never throws: what it found is in the result.
    static ConfigRead readSettled(const std::string& path, const SettledFile::Pace& pace,
                                  const std::string* known = nullptr);

    // readSettled with the system's pace: nothing when no file exists there. Throws its
    // unsettled error; QuillbayError::config "Could not read <path>." when the file cannot be
    // read, is a symbolic link to nothing or a loop of links, is not a regular file, is larger
    // than RegularFile::defaultMaxBytes or is not UTF-8; and the syntax error of the text when
    // it does not parse.
    static std::optional<ConfigFile> read(const std::string& path);

    // The file at `path`, or the default document in memory when there is none (nothing is
    // written). Throws as `read`.
    static ConfigFile load(const std::string& path);

    // load(path).text(), rendered while reading without keeping a document; the file settles
    // as in `read`. Throws as `read`.
    static std::string loadText(const std::string& path);

    // load(path).decode(), decoded while reading without keeping a document (decodeText); the
    // file settles as in `read`. Throws as `read`.
    static QuillbayConfig loadDecoded(const std::string& path);

    // The file at `path`; when there is none, the default document, written to `path`. A failed
    // write of that new file is ignored (the next save creates it). Throws as `read`.
    static ConfigFile loadOrCreate(const std::string& path);

    // Writes `text()` atomically with mode 0644 and returns what it wrote. Throws
    // std::filesystem::filesystem_error.
    std::string save(const std::string& path) const;

    // save(), but only over the file as the caller read it: `read` is the bytes it read, none
    // when no file was there. Once the new text is on disk, just before it replaces the file,
    // the file is read again; when it no longer holds those bytes (another program saved it
    // meanwhile), nothing is replaced and the answer is none: read again and redo the edit.
    // Otherwise what it wrote. Throws as save().
    std::optional<std::string> saveOver(const std::string& path, const std::optional<std::string>& read) const;

    // Equal when the texts are equal.
    friend bool operator==(const ConfigFile& a, const ConfigFile& b) { return a.text() == b.text(); }
};

// What a settled read of config.toml found. Missing: no text and no error (a symbolic link to
// nothing is no missing file: it is "Could not read <path>.").
struct ConfigRead {
    std::optional<std::string> text;     // the bytes read, also when they do not parse
    std::optional<ConfigFile> file;      // the document, when the text parses
    std::optional<QuillbayError> error;  // "Could not read <path>." or the syntax error
    bool unchanged = false;              // the text equals `known`; neither file nor error is set
    bool unsettled = false;              // still changing when the wait ended (with its error)

    bool missing() const { return !text && !error; }
};

}  // namespace qb
