// The text of the XDG desktop entry that registers a web-app bundle with the desktop, with the
// escaping of the Desktop Entry Specification.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qb::DesktopEntry {

struct Fields {
    std::string name;                 // Name
    std::string executable;           // absolute path; Exec runs it without arguments (execLine)
    std::optional<std::string> icon;  // a PNG's absolute path, or an icon theme's name; none: no Icon
    std::string startupWMClass;       // the bundle identifier, also the windows' WM_CLASS
    // The bundle identifier of a web app's entry, written as X-Quillbay-Bundle: the mark of an
    // entry Quillbay wrote, and may therefore replace or remove. None: no such key.
    std::optional<std::string> owner;
    // The menu categories, each ending in ";" ("Network;"); none: no Categories key, and the
    // desktop's menus file the entry under "Other".
    std::optional<std::string> categories;

    friend bool operator==(const Fields&, const Fields&) = default;
};

// The desktop file id (without ".desktop") of a bundle identifier: "A-Z", "a-z", "0-9", "."
// and "-" stay; every other byte, "_" included, becomes "_" and two upper-case hexadecimal
// digits, so distinct identifiers never share a file.
std::string fileId(std::string_view bundleIdentifier);

// A value escaped for a string or localestring key: "\\" → "\\\\", line feed → "\\n", tab →
// "\\t", carriage return → "\\r", a leading space → "\\s". Other control characters
// (U+0000-U+001F, U+007F-U+009F) and invalid UTF-8 become U+FFFD, so no value can start a line.
std::string escapeValue(std::string_view text);

// One Exec argument: always in double quotes, with "\"", "`", "$" and "\\" preceded by a
// backslash and every "%" doubled. The result still goes through escapeValue().
std::string quoteExecArgument(std::string_view argument);

// The Exec value that starts the program at the absolute path `executable` without arguments:
// the path as one quoted argument. GLib looks a program up before it undoes "%%" and refuses
// the entry when that fails, so a path holding "%" is handed to env instead, which GLib finds
// on PATH: env "<path>", or, when the path also holds "=" (which env reads as a setting),
// env "--chdir=<its folder>" "./<its file name>" (the file name itself holds no "=").
std::string execLine(std::string_view executable);

// "[Desktop Entry]", Type=Application, Name, Exec (execLine), Icon (when given), StartupWMClass,
// Categories (when given) and X-Quillbay-Bundle (when an owner is given), one key per line, each
// line ending in "\n".
std::string text(const Fields& fields);

// Whether `text` is an entry Quillbay wrote for the bundle identifier: its [Desktop Entry]
// group holds X-Quillbay-Bundle with that identifier or, for an entry written before that key
// existed, no X-Quillbay-Bundle but StartupWMClass with that identifier and an Exec that runs a
// bundle's Contents/MacOS/QuillbayWebHost, quoted as text() quotes it.
bool writtenFor(std::string_view text, std::string_view bundleIdentifier);

}  // namespace qb::DesktopEntry
