// Write-to-temporary-then-rename, with the data flushed before the rename so a crash
// leaves the old file or the new one, never a truncated one.
#include "core/paths/AtomicFile.h"

#include <cerrno>
#include <filesystem>
#include <string_view>
#include <system_error>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qb::AtomicFile {

namespace {

namespace fs = std::filesystem;

[[noreturn]] void throwErrno(const char* what, const std::string& path, int error) {
    throw fs::filesystem_error(what, path, std::error_code(error, std::system_category()));
}

// A random (version 4) UUID in its canonical upper-case form.
std::string randomUuid() {
    unsigned char bytes[16];
    std::size_t filled = 0;
    while (filled < sizeof bytes) {
        const ssize_t got = getrandom(bytes + filled, sizeof bytes - filled, 0);
        if (got < 0) {
            if (errno == EINTR) continue;
            throwErrno("cannot draw a random name", "", errno);
        }
        filled += static_cast<std::size_t>(got);
    }
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(36);
    for (std::size_t i = 0; i < sizeof bytes; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) text.push_back('-');
        text.push_back(hex[bytes[i] >> 4]);
        text.push_back(hex[bytes[i] & 0x0F]);
    }
    return text;
}

// Whether the open file `fd` is still the one named `path` in its folder.
bool stillNamed(int fd, const char* path) {
    struct stat open {}, named {};
    return ::fstat(fd, &open) == 0 && ::lstat(path, &named) == 0 && open.st_dev == named.st_dev &&
           open.st_ino == named.st_ino;
}

// flock() through interruptions; whether the lock was taken.
bool lockFile(int fd, int operation) {
    while (::flock(fd, operation) != 0) {
        if (errno != EINTR) return false;
    }
    return true;
}

// Owns the temporary file until it has been renamed into place. Its writer holds its lock from
// the moment it exists until it is renamed (or removed): a temporary file nobody holds is one
// whose writer is gone, whenever that was (removeLeftovers).
class Temporary {
public:
    explicit Temporary(const fs::path& folder) {
        // O_EXCL refuses a name that already exists (even a planted symlink); a clash of
        // random UUIDs is practically impossible, but retrying costs nothing.
        for (int attempt = 0; attempt < 8; ++attempt) {
            path_ = (folder / (".quillbay-" + randomUuid() + ".tmp")).string();
            fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
            if (fd_ < 0) {
                if (errno != EEXIST) throwErrno("cannot create a temporary file", path_, errno);
                continue;
            }
            // A sweep that came between the making and the lock took the file for a leftover
            // and removed it: a new one is made. Where the system has no such locks, no sweep
            // can take the file either.
            if (!lockFile(fd_, LOCK_EX) || stillNamed(fd_, path_.c_str())) return;
            ::close(fd_);
            fd_ = -1;
        }
        throwErrno("cannot create a temporary file", path_, EEXIST);
    }

    Temporary(const Temporary&) = delete;
    Temporary& operator=(const Temporary&) = delete;

    ~Temporary() {
        if (!committed_) ::unlink(path_.c_str());
        if (fd_ >= 0) ::close(fd_);
    }

    void writeAll(std::span<const std::uint8_t> bytes) {
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t wrote = ::write(fd_, bytes.data() + done, bytes.size() - done);
            if (wrote < 0) {
                if (errno == EINTR) continue;
                throwErrno("cannot write the temporary file", path_, errno);
            }
            done += static_cast<std::size_t>(wrote);
        }
    }

    void setMode(mode_t mode) {
        if (::fchmod(fd_, mode) != 0) throwErrno("cannot set the file's permissions", path_, errno);
    }

    void flush() {
        if (::fsync(fd_) != 0) throwErrno("cannot flush the temporary file", path_, errno);
    }

    // The file stays open, and locked, until it no longer goes by its temporary name.
    void renameTo(const std::string& target) {
        if (::rename(path_.c_str(), target.c_str()) != 0) throwErrno("cannot replace the file", target, errno);
        committed_ = true;
    }

private:
    std::string path_;
    int fd_ = -1;
    bool committed_ = false;
};

// A replaced file keeps its own permissions (a user may have tightened them), but a
// script asked to be executable must become so even over an old non-executable copy.
mode_t finalMode(const std::string& path, std::uint16_t requested) {
    const mode_t asked = requested & 07777;
    struct stat existing {};
    if (::stat(path.c_str(), &existing) != 0 || !S_ISREG(existing.st_mode)) return asked;
    return (existing.st_mode & 0777) | (asked & 0111);
}

// Makes the rename itself durable; the content already is, so a failure here only
// risks the old version coming back after a crash and is not reported.
void syncFolder(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// As many links as the system itself follows in one path.
constexpr int longestLinkChain = 40;

// The file a write replaces: `path` itself, or the file a chain of symbolic links at `path`
// ends at (which need not exist yet), so that the links stay links.
std::string replacedFile(const std::string& path) {
    std::string current = path;
    for (int links = 0; links <= longestLinkChain; ++links) {
        struct stat info {};
        // Whatever cannot be examined is left to the write itself to report.
        if (::lstat(current.c_str(), &info) != 0) return current;
        if (!S_ISLNK(info.st_mode)) {
            // Renaming over a device, a pipe or a folder that a link leads to would replace
            // something that is not ours.
            if (links > 0 && !S_ISREG(info.st_mode)) {
                throwErrno("the link does not lead to a file", path, S_ISDIR(info.st_mode) ? EISDIR : EINVAL);
            }
            return current;
        }
        std::error_code error;
        const fs::path text = fs::read_symlink(current, error);
        if (error) throw fs::filesystem_error("cannot read the link", current, error);
        // A relative link counts from the folder that holds it.
        current = text.is_absolute() ? text.string() : (fs::path(current).parent_path() / text).string();
    }
    throwErrno("too many levels of links", path, ELOOP);
}

// ".quillbay-" + an upper-case UUID + ".tmp": the name Temporary gives, and nothing else.
bool isTemporaryName(std::string_view name) {
    constexpr std::string_view prefix = ".quillbay-";
    constexpr std::string_view suffix = ".tmp";
    if (name.size() != prefix.size() + 36 + suffix.size() || !name.starts_with(prefix) || !name.ends_with(suffix)) {
        return false;
    }
    const std::string_view uuid = name.substr(prefix.size(), 36);
    for (std::size_t i = 0; i < uuid.size(); ++i) {
        const char c = uuid[i];
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
    }
    return true;
}

// A write that was killed before its rename leaves its temporary file behind, unlocked. Each
// such file of this user is removed while its lock is held here, so a writer that made its
// file a moment ago waits for the look and, finding its file gone, makes another. A failure to
// remove one is of no consequence to anyone.
void removeLeftovers(const fs::path& folder) {
    DIR* listing = ::opendir(folder.c_str());
    if (listing == nullptr) return;
    const int folderFd = ::dirfd(listing);
    while (const dirent* entry = ::readdir(listing)) {
        if (!isTemporaryName(entry->d_name)) continue;
        // Never blocks, not even on a pipe planted under such a name.
        const int fd = ::openat(folderFd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat open {}, named {};
        if (::fstat(fd, &open) == 0 && S_ISREG(open.st_mode) && open.st_uid == ::geteuid() &&
            lockFile(fd, LOCK_EX | LOCK_NB) &&
            ::fstatat(folderFd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == open.st_dev &&
            named.st_ino == open.st_ino) {
            ::unlinkat(folderFd, entry->d_name, 0);
        }
        ::close(fd);
    }
    ::closedir(listing);
}

}  // namespace

void write(std::span<const std::uint8_t> bytes, const std::string& path, std::uint16_t mode) {
    write(bytes, path, mode, {});
}

void write(std::span<const std::uint8_t> bytes, const std::string& path, std::uint16_t mode,
           const std::function<void()>& beforeReplace) {
    const std::string target = replacedFile(path);
    fs::path folder = fs::path(target).parent_path();
    if (folder.empty()) folder = ".";
    fs::create_directories(folder);

    Temporary temporary(folder);
    temporary.writeAll(bytes);
    temporary.setMode(finalMode(target, mode));
    temporary.flush();
    if (beforeReplace) beforeReplace();
    temporary.renameTo(target);
    syncFolder(folder);
    removeLeftovers(folder);
}

void sweep(const std::string& path) {
    try {
        fs::path folder = fs::path(replacedFile(path)).parent_path();
        removeLeftovers(folder.empty() ? fs::path(".") : folder);
    } catch (const std::exception&) {
        // a link that leads nowhere a write could go: no write left anything there
    }
}

void write(std::string_view text, const std::string& path, std::uint16_t mode) {
    write(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), path, mode);
}

}  // namespace qb::AtomicFile
