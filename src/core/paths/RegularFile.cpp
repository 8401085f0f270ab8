// Bounded, non-blocking reads of regular files; see RegularFile.h.
#include "core/paths/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

namespace qb::RegularFile {

namespace {

// Owns the descriptor, so every early return in read() closes it. Copying is deleted because two
// owners would close the same number twice.
class Descriptor {
public:
    explicit Descriptor(int fd) noexcept : fd_(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const noexcept { return fd_; }

private:
    int fd_;
};

// Takes the code by value, so errno is captured before the descriptor's destructor calls close(),
// which may change it.
std::optional<std::string> failure(std::error_code& error, int code) {
    error = std::error_code(code, std::generic_category());
    return std::nullopt;
}

}  // namespace

std::optional<std::string> read(const std::string& path, std::error_code& error, std::size_t maxBytes) {
    error.clear();
    const Descriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (file.get() < 0) return failure(error, errno);
    struct stat info {};
    // Asks about the open descriptor rather than the path, so the file checked is the one read
    // even if the path is replaced meanwhile.
    if (::fstat(file.get(), &info) != 0) return failure(error, errno);
    if (S_ISDIR(info.st_mode)) return failure(error, EISDIR);
    if (!S_ISREG(info.st_mode)) return failure(error, EINVAL);
    if (info.st_size < 0 || static_cast<std::uintmax_t>(info.st_size) > maxBytes) return failure(error, EFBIG);

    // Read straight into the text, with a byte to spare: the file may have grown since fstat.
    std::string text(static_cast<std::size_t>(info.st_size) + 1, '\0');
    std::size_t used = 0;
    for (;;) {
        // Doubles the buffer, by at most 1 MiB a step. A steady 100-byte file starts with 101
        // bytes, so the spare one lets the next read return 0 without growing.
        if (used == text.size()) text.resize(text.size() + std::min<std::size_t>(text.size(), 1 << 20));
        const ssize_t count = ::read(file.get(), text.data() + used, text.size() - used);
        if (count == 0) break;
        if (count < 0) {
            if (errno == EINTR) continue;
            return failure(error, errno);
        }
        used += static_cast<std::size_t>(count);
        // Checked again after each read, since the size from fstat may be outdated; a growing file
        // is given up soon after it passes the limit.
        if (used > maxBytes) return failure(error, EFBIG);
    }
    text.resize(used);
    return text;
}

std::optional<std::string> read(const std::string& path, std::size_t maxBytes) {
    std::error_code ignored;
    return read(path, ignored, maxBytes);
}

}  // namespace qb::RegularFile
