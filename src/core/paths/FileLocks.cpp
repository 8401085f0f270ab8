// Reading /proc/locks; see FileLocks.h.
#include "core/paths/FileLocks.h"

#include <sys/sysmacros.h>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <iterator>

namespace qb::FileLocks {

namespace {

// The next word of `line` from `at` on (words are split by blanks); empty at the end.
std::string_view nextWord(std::string_view line, std::size_t& at) {
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
    const std::size_t start = at;
    while (at < line.size() && line[at] != ' ' && line[at] != '\t') ++at;
    return line.substr(start, at - start);
}

// Succeeds only when the number fills the whole text: from_chars stops at the first character it
// can't use, so "12x" leaves `end` short and fails, as does a value too large for Number.
template <typename Number>
bool readNumber(std::string_view text, Number& out, int base = 10) {
    if (text.empty()) return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out, base);
    return error == std::errc() && end == text.data() + text.size();
}

// "fe:00:10953137": major and minor in hexadecimal, the inode in decimal.
bool readFile(std::string_view text, Held& held) {
    const std::size_t first = text.find(':');
    const std::size_t second = first == std::string_view::npos ? first : text.find(':', first + 1);
    if (second == std::string_view::npos) return false;
    // The example above gives major 254, minor 0 and inode 10953137. A failure partway leaves
    // `held` partly filled, so the caller must drop it.
    return readNumber(text.substr(0, first), held.major, 16) &&
           readNumber(text.substr(first + 1, second - first - 1), held.minor, 16) &&
           readNumber(text.substr(second + 1), held.inode);
}

}  // namespace

std::vector<Held> parse(std::string_view text) {
    std::vector<Held> out;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        // A last line without a newline is still parsed; emptying `text` then ends the loop.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        std::size_t at = 0;
        const std::string_view number = nextWord(line, at);
        // A waiter's second word is "->", so this test drops it along with other lock kinds.
        if (number.empty() || number.back() != ':' || nextWord(line, at) != "FLOCK") continue;
        (void)nextWord(line, at);  // ADVISORY
        (void)nextWord(line, at);  // READ or WRITE
        Held held;
        if (!readNumber(nextWord(line, at), held.pid) || held.pid <= 0) continue;
        if (!readFile(nextWord(line, at), held)) continue;
        out.push_back(held);
    }
    return out;
}

std::vector<Held> current() {
    std::ifstream in("/proc/locks");
    if (!in) return {};
    // Read to the end of the stream, since files under /proc report no useful size beforehand.
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return parse(text);
}

std::vector<pid_t> holdersOf(const struct stat& file, const std::vector<Held>& held) {
    const auto onDevice = [&](const Held& entry) {
        return entry.major == ::major(file.st_dev) && entry.minor == ::minor(file.st_dev);
    };
    const auto sameFile = [&](const Held& entry) { return entry.inode == file.st_ino && onDevice(entry); };
    // Inode numbers repeat between file systems, so one entry matching on device as well rules out
    // those matching by inode alone. With inode 50 listed under 0:35 and 0:40 and the file on
    // 0:40, only the second counts; were 0:35 the sole entry, it would be taken.
    const bool listedByDevice = std::any_of(held.begin(), held.end(), sameFile);
    std::vector<pid_t> out;
    for (const Held& entry : held) {
        if (entry.inode != file.st_ino || (listedByDevice && !onDevice(entry))) continue;
        // A process can hold several locks on one file; the search keeps its first place in the
        // list.
        if (std::find(out.begin(), out.end(), entry.pid) == out.end()) out.push_back(entry.pid);
    }
    return out;
}

std::vector<pid_t> holdersOf(const struct stat& file) { return holdersOf(file, current()); }

}  // namespace qb::FileLocks
