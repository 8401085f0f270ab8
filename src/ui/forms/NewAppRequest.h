// What the new-web-app form sends and shows, without the widgets: the "app add" argument vector
// built from the four fields, the header's monogram, the live previews and the reading of the
// reply. Plain C++ so the rules can be tested without a display.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/tile/TileSlot.h"

namespace qb::NewAppRequest {

struct Fields {
    std::string url;
    std::string name;
    std::string hotkey;
    std::string tile;
};

// What the form shows after an add.
struct Outcome {
    bool succeeded = false;
    std::string addedName;  // the success line's name; empty after a failure
    std::string addedPath;  // its detail: the bundle path, or empty
};

// "Add app" is enabled only while the address holds more than white space.
bool canAdd(std::string_view url);

// "app", "add", the trimmed address, then "--name", "--hotkey", "--tile" each with its trimmed
// text, only when that text is not empty.
std::vector<std::string> argv(const Fields& fields);

// The badge letter: the trimmed name's first character upper-cased; "W" for an empty name.
std::string mark(std::string_view name);

// Keycap labels under the Hotkey field: only for text that parses as a chord.
std::vector<std::string> hotkeyPreview(std::string_view text);

// The slot under the Tile field: the slot the text names (aliases and case allowed).
std::optional<TileSlot> tilePreview(std::string_view text);

// Reads the reply of "app add". Success is decided by the exit status alone. On success the
// name is the trimmed typed name, else the reply's first line without "Added "; the path is
// the second line without spaces and tabs around it.
Outcome outcome(std::int64_t exitCode, std::string_view message, std::string_view typedName);

}  // namespace qb::NewAppRequest
