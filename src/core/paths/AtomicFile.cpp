// Write-to-temporary-then-rename, with the data flushed before the rename so a crash
// leaves the old file or the new one, never a truncated one.
#include "core/paths/AtomicFile.h"

#include <cerrno>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <string_view>
#include <system_error>

#include <dirent.h>
#include <fcntl.h>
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

// Owns the temporary file until it has been renamed into place.
class Temporary {
public:
    explicit Temporary(const fs::path& folder) {
        // O_EXCL refuses a name that already exists (even a planted symlink); a clash of
        // random UUIDs is practically impossible, but retrying costs nothing.
        for (int attempt = 0; attempt < 8; ++attempt) {
            path_ = (folder / (".quillbay-" + randomUuid() + ".tmp")).string();
            fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
            if (fd_ >= 0) return;
            if (errno != EEXIST) throwErrno("cannot create a temporary file", path_, errno);
        }
        throwErrno("cannot create a temporary file", path_, EEXIST);
    }

    Temporary(const Temporary&) = delete;
    Temporary& operator=(const Temporary&) = delete;

    ~Temporary() {
        if (fd_ >= 0) ::close(fd_);
        if (!committed_) ::unlink(path_.c_str());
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

    void flushAndClose() {
        if (::fsync(fd_) != 0) throwErrno("cannot flush the temporary file", path_, errno);
        const int fd = fd_;
        fd_ = -1;
        if (::close(fd) != 0) throwErrno("cannot close the temporary file", path_, errno);
    }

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

// A write that was killed before its rename leaves its temporary file behind. Such files of
// this user that have not changed for a minute belong to no running writer any more; a
// failure to remove one is of no consequence to the write that just succeeded.
void removeStaleTemporaries(const fs::path& folder) {
    constexpr std::time_t staleAfterSeconds = 60;
    DIR* listing = ::opendir(folder.c_str());
    if (listing == nullptr) return;
    const int fd = ::dirfd(listing);
    const std::time_t now = std::time(nullptr);
    while (const dirent* entry = ::readdir(listing)) {
        if (!isTemporaryName(entry->d_name)) continue;
        struct stat info {};
        if (::fstatat(fd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (!S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) continue;
        if (now - info.st_mtim.tv_sec <= staleAfterSeconds) continue;
        ::unlinkat(fd, entry->d_name, 0);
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
    temporary.flushAndClose();
    if (beforeReplace) beforeReplace();
    temporary.renameTo(target);
    syncFolder(folder);
    removeStaleTemporaries(folder);
}

void write(std::string_view text, const std::string& path, std::uint16_t mode) {
    write(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), path, mode);
}

}  // namespace qb::AtomicFile
