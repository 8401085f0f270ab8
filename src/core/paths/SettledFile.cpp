// The settling read; see SettledFile.h.
#include "core/paths/SettledFile.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <system_error>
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

double seconds(const timespec& time) { return static_cast<double>(time.tv_sec) + time.tv_nsec / 1e9; }

double wallNow(const Pace& pace) {
    if (pace.wallNow) return pace.wallNow();
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return seconds(now);
}

// The file's change time lies more than the pace's limit back: nobody is saving it.
bool longUnchanged(const std::string& path, const Pace& pace) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return false;
    return wallNow(pace) - seconds(info.st_ctim) > pace.limit;
}

bool isMissing(const std::error_code& error) { return error == std::errc::no_such_file_or_directory; }

// The folder holding `path` changed within the pace's limit (a file in it was made, renamed or
// removed), other than by the making of `quietSibling`. A folder that cannot be examined has
// not: there is nothing there to wait for.
bool folderChangedLately(const std::string& path, const Pace& pace, std::string_view quietSibling) {
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0) return false;
    if (!quietSibling.empty()) {
        struct stat sibling {};
        const std::string siblingPath = folder + "/" + std::string(quietSibling);
        if (::lstat(siblingPath.c_str(), &sibling) == 0 && seconds(info.st_ctim) <= seconds(sibling.st_ctim)) {
            return false;
        }
    }
    return wallNow(pace) - seconds(info.st_ctim) <= pace.limit;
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

Read read(const std::string& path, const Pace& pace, const std::function<bool(std::string_view bytes)>& usable,
          std::string_view quietSibling) {
    Read result;
    result.bytes = RegularFile::read(path, result.error);
    const double deadline = pace.now() + pace.limit;
    if (!result.bytes) {
        if (!isMissing(result.error)) return result;
        // Missing while its folder is busy: perhaps a save by renaming, between moving the old
        // file away and putting the new one in place. Taking that moment for "no file yet"
        // would put a default file over the user's.
        while (folderChangedLately(path, pace, quietSibling)) {
            const double left = deadline - pace.now();
            if (left <= 0) return result;
            pace.pause(std::min(pace.interval, left));
            result.bytes = RegularFile::read(path, result.error);
            if (result.bytes) break;
            if (!isMissing(result.error)) return result;
        }
        if (!result.bytes) return result;
    }
    if (usable(*result.bytes)) return result;
    // Unchanged for longer than the whole wait: what was read is the file (an empty one too).
    if (longUnchanged(path, pace)) return result;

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
