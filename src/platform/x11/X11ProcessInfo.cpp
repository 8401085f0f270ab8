// Reads /proc with plain file streams; the name is repaired as UTF-8 since a process may
// name itself with any bytes.
#include "platform/x11/X11ProcessInfo.h"

#include <array>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "core/base/Utf8.h"

namespace qb::x11::X11ProcessInfo {

namespace {

// Finds names for a process in /proc: commandName() gives the one in comm, programNames() up to
// two candidates, the executable's file name before that of the first argument. Both turn away
// pids of 0 and below. A source that cannot be read is passed over, so a process that has ended
// gives nullopt or an empty list, not an error.
std::string procFolder(std::int32_t pid) {
    // A 32-bit pid takes at most 11 characters, so to_chars() cannot run out of room.
    std::array<char, 16> digits{};
    auto result = std::to_chars(digits.data(), digits.data() + digits.size(), pid);
    return "/proc/" + std::string(digits.data(), result.ptr);
}

std::string baseName(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::optional<std::string> commandName(std::int32_t pid) {
    if (pid <= 0) return std::nullopt;
    std::ifstream in(procFolder(pid) + "/comm");
    std::string name;
    if (!in || !std::getline(in, name) || name.empty()) return std::nullopt;
    return Utf8::sanitized(name);
}

std::vector<std::string> programNames(std::int32_t pid) {
    std::vector<std::string> names;
    if (pid <= 0) return names;
    const std::string folder = procFolder(pid);
    std::error_code error;
    const std::filesystem::path exe = std::filesystem::read_symlink(folder + "/exe", error);
    // A replaced program reads as "<path> (deleted)".
    if (!error) {
        std::string name = baseName(exe.string());
        // Cuts the mark only at the very end: in "app (deleted)" it starts at 3, and 3 + 10 is the
        // full length of 13.
        if (const auto deleted = name.rfind(" (deleted)"); deleted != std::string::npos && deleted + 10 == name.size()) {
            name.erase(deleted);
        }
        if (!name.empty()) names.push_back(Utf8::sanitized(name));
    }
    std::ifstream in(folder + "/cmdline", std::ios::binary);
    std::string first;
    // Arguments are separated by zero bytes, so this reads the first one whole, spaces included.
    // An empty cmdline, as kernel threads have, adds nothing.
    if (in && std::getline(in, first, '\0')) {
        std::string name = Utf8::sanitized(baseName(first));
        if (!name.empty() && (names.empty() || names.front() != name)) names.push_back(std::move(name));
    }
    return names;
}

}  // namespace qb::x11::X11ProcessInfo
