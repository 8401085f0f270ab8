// The settling read; see SettledFile.h.
#include "core/paths/SettledFile.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "core/paths/RegularFile.h"

namespace qb::SettledFile {

namespace {

// What the file at the path looks like from outside. A save in place changes the size or the
// modification time; a save by rename changes the identity.
struct Signature {
    bool present = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};

    friend bool operator==(const Signature& a, const Signature& b) {
        return a.present == b.present && a.device == b.device && a.inode == b.inode && a.size == b.size &&
               a.modified.tv_sec == b.modified.tv_sec && a.modified.tv_nsec == b.modified.tv_nsec;
    }
};

Signature signature(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return {};
    return {true, info.st_dev, info.st_ino, info.st_size, info.st_mtim};
}

}  // namespace

Pace Pace::system() {
    Pace pace;
    pace.now = [] {
        using Seconds = std::chrono::duration<double>;
        return std::chrono::duration_cast<Seconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
    };
    pace.pause = [](double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); };
    return pace;
}

std::optional<std::string> read(const std::string& path, std::error_code& error, const Pace& pace,
                                const std::function<bool(std::string_view bytes)>& usable) {
    std::optional<std::string> bytes = RegularFile::read(path, error);
    if (!bytes || usable(*bytes)) return bytes;

    const double deadline = pace.now() + pace.limit;
    Signature before = signature(path);
    for (;;) {
        const double left = deadline - pace.now();
        if (left <= 0) return bytes;
        pace.pause(std::min(pace.interval, left));
        bytes = RegularFile::read(path, error);
        if (bytes && usable(*bytes)) return bytes;
        // The read fell between two equal looks at the file: nobody wrote it meanwhile.
        const Signature after = signature(path);
        if (after == before) return bytes;
        before = after;
    }
}

}  // namespace qb::SettledFile
