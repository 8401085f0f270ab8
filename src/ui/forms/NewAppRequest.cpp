// New-web-app form rules; see NewAppRequest.h.
#include "ui/forms/NewAppRequest.h"

#include "core/base/UnicodeText.h"
#include "core/hotkey/HotkeyKeycaps.h"
#include "core/hotkey/HotkeyParser.h"

namespace qb::NewAppRequest {

// Translates between the form's raw text and the "app add" command: canAdd() and argv() prepare
// the request, the preview functions interpret fields while they are edited, and outcome() reads
// the reply. Nothing is stored between calls, so each result depends on its arguments alone.
// Request fields are trimmed here, so callers can pass them as typed.
bool canAdd(std::string_view url) { return !UnicodeText::trimmed(url).empty(); }

std::vector<std::string> argv(const Fields& fields) {
    // The address takes the third place even when it is blank; canAdd() is the separate test for
    // that.
    std::vector<std::string> words = {"app", "add", std::string(UnicodeText::trimmed(fields.url))};
    // Flag and value become separate words, so a name with spaces needs no quoting. A blank field
    // drops its flag too, since a flag left alone would take the next word as its value.
    const auto option = [&words](const char* flag, std::string_view text) {
        const std::string_view value = UnicodeText::trimmed(text);
        if (value.empty()) return;
        words.emplace_back(flag);
        words.emplace_back(value);
    };
    option("--name", fields.name);
    option("--hotkey", fields.hotkey);
    option("--tile", fields.tile);
    return words;
}

std::string mark(std::string_view name) {
    const std::string_view trimmed = UnicodeText::trimmed(name);
    if (trimmed.empty()) return "W";
    std::size_t end = 0;
    // Moves end past one whole character, so a multi-byte first letter is not cut in the middle.
    UnicodeText::next(trimmed, end);
    return UnicodeText::uppercased(trimmed.substr(0, end));
}

std::vector<std::string> hotkeyPreview(std::string_view text) {
    if (!HotkeyParser::tryParse(text)) return {};
    return hotkeyKeycaps(text);
}

std::optional<TileSlot> tilePreview(std::string_view text) { return parseTileSlot(text); }

namespace {

std::string_view withoutBlanks(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

}  // namespace

Outcome outcome(std::int64_t exitCode, std::string_view message, std::string_view typedName) {
    if (exitCode != 0) return {};
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    // Empty pieces are kept, so even an empty message yields one line and lines.front() is valid.
    // "a\n" yields "a" and an empty second line.
    while (true) {
        const std::size_t feed = message.find('\n', start);
        lines.push_back(message.substr(start, feed == std::string_view::npos ? std::string_view::npos : feed - start));
        if (feed == std::string_view::npos) break;
        start = feed + 1;
    }
    Outcome result;
    result.succeeded = true;
    const std::string_view name = UnicodeText::trimmed(typedName);
    if (!name.empty()) {
        result.addedName = std::string(name);
    } else {
        std::string first(lines.front());
        // Removes each occurrence, not just a leading one. The search resumes at the erase
        // position because the following text has moved there.
        for (std::size_t at = first.find("Added "); at != std::string::npos; at = first.find("Added ", at)) {
            first.erase(at, 6);
        }
        result.addedName = std::move(first);
    }
    if (lines.size() >= 2) result.addedPath = std::string(withoutBlanks(lines[1]));
    return result;
}

}  // namespace qb::NewAppRequest
