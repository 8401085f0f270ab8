// Reads /proc with plain file streams; the name is repaired as UTF-8 since a process may
// name itself with any bytes.
#include "platform/x11/X11ProcessInfo.h"

#include <array>
#include <charconv>
#include <fstream>

#include "core/base/Utf8.h"

namespace qb::x11::X11ProcessInfo {

std::optional<std::string> commandName(std::int32_t pid) {
    if (pid <= 0) return std::nullopt;
    std::array<char, 16> digits{};
    auto result = std::to_chars(digits.data(), digits.data() + digits.size(), pid);
    std::ifstream in("/proc/" + std::string(digits.data(), result.ptr) + "/comm");
    std::string name;
    if (!in || !std::getline(in, name) || name.empty()) return std::nullopt;
    return Utf8::sanitized(name);
}

}  // namespace qb::x11::X11ProcessInfo
