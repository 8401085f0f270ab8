// The grant file on disk; see AccessibilityGrantDisk.h.
#include "core/setup/AccessibilityGrantDisk.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include "core/paths/AtomicFile.h"

namespace qb::AccessibilityGrantDisk {

namespace {

// Reads a regular file whole; nothing for anything else (missing, a folder, a pipe that
// would block, a read error).
std::optional<std::string> readRegularFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::optional<std::string> text;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        text.emplace();
        char buffer[4096];
        for (;;) {
            const ssize_t count = ::read(fd, buffer, sizeof buffer);
            if (count == 0) break;
            if (count < 0) {
                if (errno == EINTR) continue;
                text.reset();
                break;
            }
            text->append(buffer, static_cast<std::size_t>(count));
        }
    }
    ::close(fd);
    return text;
}

bool isValidUtf8(const std::string& text) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    for (int32_t i = 0; i < length;) {
        UChar32 c = 0;
        U8_NEXT(bytes, i, length, c);
        if (c < 0) return false;
    }
    return true;
}

// Trims code points with the White_Space property (spaces, tabs, line breaks, NBSP, ...).
std::string trimmed(const std::string& text) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    int32_t start = 0;
    while (start < length) {
        int32_t next = start;
        UChar32 c = 0;
        U8_NEXT(bytes, next, length, c);
        if (!u_hasBinaryProperty(c, UCHAR_WHITE_SPACE)) break;
        start = next;
    }
    int32_t end = length;
    while (end > start) {
        int32_t previous = end;
        UChar32 c = 0;
        U8_PREV(bytes, start, previous, c);
        if (!u_hasBinaryProperty(c, UCHAR_WHITE_SPACE)) break;
        end = previous;
    }
    return text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
}

}  // namespace

std::optional<std::string> load(const std::string& path) {
    const std::optional<std::string> text = readRegularFile(path);
    if (!text || !isValidUtf8(*text)) return std::nullopt;
    std::string build = trimmed(*text);
    if (build.empty()) return std::nullopt;
    return build;
}

void save(const std::string& build, const std::string& path) {
    AtomicFile::write(build + "\n", path, 0644);
}

}  // namespace qb::AccessibilityGrantDisk
