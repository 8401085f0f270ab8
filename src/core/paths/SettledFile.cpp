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

Read read(const std::string& path, const Pace& pace, const std::function<bool(std::string_view bytes)>& usable) {
    Read result;
    result.bytes = RegularFile::read(path, result.error);
    if (!result.bytes || usable(*result.bytes)) return result;

    const double deadline = pace.now() + pace.limit;
    Signature before = signature(path);
    bool quiet = false;
    for (;;) {
        const double left = deadline - pace.now();
        if (left <= 0) {
            // Quiet to the end: a file that stayed empty. Still changing: unsettled.
            result.unsettled = !quiet;
            return result;
        }
        pace.pause(std::min(pace.interval, left));
        result.bytes = RegularFile::read(path, result.error);
        if (result.bytes && usable(*result.bytes)) return result;
        // The read fell between two equal looks at the file: nobody wrote it meanwhile. An
        // empty file must stay so for the whole wait: the program saving it may be held up
        // longer than one interval between its truncate and its write, and taking that moment
        // for an empty file would lose the whole file.
        const Signature after = signature(path);
        quiet = after == before;
        before = after;
        const bool empty = result.bytes && result.bytes->empty();
        if (quiet && !empty) return result;
    }
}

}  // namespace qb::SettledFile
