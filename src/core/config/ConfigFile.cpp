// Construction, the default file, and reading and writing config.toml on disk.
#include "core/config/ConfigFile.h"

#include <functional>
#include <system_error>

#include <sys/stat.h>

#include "core/base/QuillbayError.h"
#include "core/base/Utf8.h"
#include "core/config/ConfigDecoder.h"
#include "core/config/ConfigWriteLock.h"
#include "core/config/TOMLParser.h"
#include "core/paths/AtomicFile.h"
#include "core/paths/RegularFile.h"

namespace qb {

namespace {

constexpr std::uint16_t configMode = 0644;

std::string withLineFeeds(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r') {
            out += text[i];
            continue;
        }
        out += '\n';
        if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    }
    return out;
}

bool isLink(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

// The write lock's file beside config.toml: making it changes the folder, but is no save.
std::string lockName(const std::string& path) {
    const std::string lock = ConfigWriteLock::lockPath(path);
    const std::size_t slash = lock.rfind('/');
    return slash == std::string::npos ? lock : lock.substr(slash + 1);
}

QuillbayError unreadable(const std::string& path) { return QuillbayError::config("Could not read " + path + "."); }

// Another program's save that went on for the whole wait: what was read is no file to go by.
QuillbayError unsettled(const std::string& path) {
    return QuillbayError::config(path + " kept changing while Quillbay was reading it. Try again.");
}

}  // namespace

ConfigFile::ConfigFile(std::string_view text) {
    // Most files have no carriage return: they are read in place.
    if (text.find('\r') == std::string_view::npos) {
        document.nodes = TOMLParser(text).parse();
        return;
    }
    const std::string normalised = withLineFeeds(text);
    document.nodes = TOMLParser(normalised).parse();
}

ConfigFile ConfigFile::makeDefault() noexcept {
    // The default text is part of the program; a failure to read it is a defect that must stop
    // the program (noexcept turns the throw into termination).
    return ConfigFile(defaultText());
}

std::string ConfigFile::text() const { return document.render(); }

namespace {

bool isMissing(const std::error_code& error) {
    return error == std::errc::no_such_file_or_directory || error == std::errc::not_a_directory;
}

// The settled bytes of the file at `path`, or nothing when no file exists there; throws
// unreadable() as ConfigFile::read. `usable` tells a whole file from one caught mid-save.
std::optional<std::string> readBytes(const std::string& path, const SettledFile::Pace& pace,
                                     const std::function<bool(std::string_view)>& usable) {
    SettledFile::Read found = SettledFile::read(path, pace, usable, lockName(path));
    if (found.unsettled) throw unsettled(path);
    if (!found.bytes) {
        // A link whose file is missing is no missing file: writing the default through it
        // would make a file where the link points, or replace the link.
        if (isMissing(found.error) && !isLink(path)) return std::nullopt;
        throw unreadable(path);
    }
    if (!Utf8::isValid(*found.bytes)) throw unreadable(path);
    return std::move(found.bytes);
}

std::string_view withoutCarriageReturns(std::string_view bytes, std::string& storage) {
    if (bytes.find('\r') == std::string_view::npos) return bytes;
    storage = withLineFeeds(bytes);
    return storage;
}

}  // namespace

QuillbayConfig ConfigFile::decode() const {
    ConfigDecoder decoder;
    for (const auto& node : document.nodes) decoder.take(node);
    return std::move(decoder).result();
}

QuillbayConfig ConfigFile::decodeText(std::string_view text) {
    std::string storage;
    TOMLParser parser(withoutCarriageReturns(text, storage));
    ConfigDecoder decoder;
    // One statement, its buffers used again for every line.
    TOMLStatement statement;
    while (parser.next(statement)) decoder.take(statement);
    return std::move(decoder).result();
}

ConfigRead ConfigFile::readSettled(const std::string& path, const SettledFile::Pace& pace, const std::string* known) {
    ConfigRead result;
    SettledFile::Read found = SettledFile::read(path, pace, [&](std::string_view bytes) {
        if (known && bytes == *known) return result.unchanged = true;
        if (bytes.empty() || !Utf8::isValid(bytes)) return false;
        try {
            result.file = ConfigFile(bytes);
            return true;
        } catch (const QuillbayError&) {
            return false;
        }
    }, lockName(path));
    result.text = std::move(found.bytes);
    if (found.unsettled) {
        result.unsettled = true;
        result.error = unsettled(path);
        return result;
    }
    if (!result.text) {
        // As in readBytes: a link to nothing is unreadable, not missing.
        if (!isMissing(found.error) || isLink(path)) result.error = unreadable(path);
        return result;
    }
    if (result.file || result.unchanged) return result;
    // Settled on a text that was not taken: an empty file is an empty configuration; anything
    // else gets its error.
    if (!Utf8::isValid(*result.text)) {
        result.error = unreadable(path);
        return result;
    }
    try {
        result.file = ConfigFile(*result.text);
    } catch (const QuillbayError& failure) {
        result.error = failure;
    }
    return result;
}

std::optional<ConfigFile> ConfigFile::read(const std::string& path) {
    ConfigRead found = readSettled(path, SettledFile::Pace::system());
    if (found.error) throw *found.error;
    return std::move(found.file);
}

ConfigFile ConfigFile::load(const std::string& path) {
    auto file = read(path);
    return file ? std::move(*file) : makeDefault();
}

std::string ConfigFile::loadText(const std::string& path) {
    std::optional<std::string> rendered;
    const auto bytes = readBytes(path, SettledFile::Pace::system(), [&](std::string_view bytes) {
        if (bytes.empty() || !Utf8::isValid(bytes)) return false;
        std::string storage;
        try {
            rendered = TOMLDocument::renderParsed(withoutCarriageReturns(bytes, storage));
            return true;
        } catch (const QuillbayError&) {
            return false;
        }
    });
    if (!bytes) return makeDefault().text();
    if (rendered) return std::move(*rendered);
    std::string storage;
    return TOMLDocument::renderParsed(withoutCarriageReturns(*bytes, storage));
}

QuillbayConfig ConfigFile::loadDecoded(const std::string& path) {
    std::optional<QuillbayConfig> decoded;
    const auto bytes = readBytes(path, SettledFile::Pace::system(), [&](std::string_view bytes) {
        if (bytes.empty() || !Utf8::isValid(bytes)) return false;
        try {
            decoded = decodeText(bytes);
            return true;
        } catch (const QuillbayError&) {
            return false;
        }
    });
    if (!bytes) return makeDefault().decode();
    if (decoded) return std::move(*decoded);
    return decodeText(*bytes);
}

ConfigFile ConfigFile::loadOrCreate(const std::string& path) {
    if (auto file = read(path)) return std::move(*file);
    auto file = makeDefault();
    try {
        file.save(path);
    } catch (const std::exception&) {
        // The program runs on the default in memory; the next successful save creates the file.
    }
    return file;
}

std::string ConfigFile::save(const std::string& path) const {
    std::string written = text();
    AtomicFile::write(written, path, configMode);
    return written;
}

std::optional<std::string> ConfigFile::saveOver(const std::string& path, const std::optional<std::string>& read) const {
    struct Changed {};
    std::string written = text();
    const auto sameAsRead = [&] {
        std::error_code error;
        const std::optional<std::string> now = RegularFile::read(path, error);
        if (now != read || (!now && !isMissing(error))) throw Changed{};
    };
    try {
        AtomicFile::write(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(written.data()), written.size()),
                          path, configMode, sameAsRead);
    } catch (const Changed&) {
        return std::nullopt;
    }
    return written;
}

std::string_view ConfigFile::defaultText() {
    return "# Quillbay keeps your setup in this file and reloads it when you save.\n"
           "# Comments stay in place when a value changes.\n"
           "\n"
           "version = 1\n"
           "\n"
           "[general]\n"
           "launch_at_login = false\n"
           "check_for_updates = true\n"
           "animate_tiles = true\n"
           "tile_gap = 0\n"
           "arrange_layer_hotkey = \"ctrl+opt+cmd+space\"\n"
           "agent_hotkey_enabled = true\n"
           "agent_hotkey = \"ctrl+opt+cmd+a\"\n"
           "new_app_hotkey = \"ctrl+opt+cmd+n\"\n"
           "layout_hotkey = \"ctrl+opt+cmd+p\"\n"
           "cycle_windows = true\n"
           "hide_on_repeat = false\n"
           "# Set leader_key to \"caps\" for tap-then-a-letter hotkeys.\n"
           "leader_key = \"\"\n"
           "agent_command = []\n"
           "terminal_bundle_id = \"x-terminal-emulator\"\n"
           "auto_tile = false\n"
           "onboarding_complete = false\n"
           "\n"
           "# Chords that tile any time. layout_hotkey is ctrl+opt+cmd+p because focus_l is ctrl+opt+cmd+l.\n"
           "# [ and ] are stored as leftbracket and rightbracket.\n"
           "[tile_hotkeys]\n"
           "focus_left = \"ctrl+opt+cmd+left\"\n"
           "focus_down = \"ctrl+opt+cmd+down\"\n"
           "focus_up = \"ctrl+opt+cmd+up\"\n"
           "focus_right = \"ctrl+opt+cmd+right\"\n"
           "focus_h = \"ctrl+opt+cmd+h\"\n"
           "focus_j = \"ctrl+opt+cmd+j\"\n"
           "focus_k = \"ctrl+opt+cmd+k\"\n"
           "focus_l = \"ctrl+opt+cmd+l\"\n"
           "move_left = \"ctrl+opt+shift+cmd+left\"\n"
           "move_down = \"ctrl+opt+shift+cmd+down\"\n"
           "move_up = \"ctrl+opt+shift+cmd+up\"\n"
           "move_right = \"ctrl+opt+shift+cmd+right\"\n"
           "move_h = \"ctrl+opt+shift+cmd+h\"\n"
           "move_j = \"ctrl+opt+shift+cmd+j\"\n"
           "move_k = \"ctrl+opt+shift+cmd+k\"\n"
           "move_l = \"ctrl+opt+shift+cmd+l\"\n"
           "layout_1 = \"ctrl+opt+cmd+1\"\n"
           "layout_2 = \"ctrl+opt+cmd+2\"\n"
           "layout_3 = \"ctrl+opt+cmd+3\"\n"
           "layout_4 = \"ctrl+opt+cmd+4\"\n"
           "layout_5 = \"ctrl+opt+cmd+5\"\n"
           "layout_6 = \"ctrl+opt+cmd+6\"\n"
           "fill = \"ctrl+opt+cmd+f\"\n"
           "previous_display = \"ctrl+opt+cmd+leftbracket\"\n"
           "next_display = \"ctrl+opt+cmd+rightbracket\"\n"
           "exit_return = \"ctrl+opt+cmd+return\"\n"
           "exit_escape = \"ctrl+opt+cmd+escape\"\n"
           "\n"
           "[agents]\n"
           "installed = []\n"
           "custom_folders = []\n";
}

}  // namespace qb
