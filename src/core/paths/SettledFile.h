// Reads of a file that another program may be saving in place: many editors, and a shell's
// ">", truncate the file and then write it, so a read in between finds it empty or half
// written. The reader waits, briefly and within a bound, until the file has settled.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace qb::SettledFile {

// How the re-reads are paced. The app passes its clock port, so its tests move time by hand.
struct Pace {
    std::function<double()> now;        // monotonic seconds
    std::function<void(double)> pause;  // blocks the caller for that many seconds
    double interval = 0.05;             // a file that stays the same this long has settled
    double limit = 1.0;                 // the longest wait in all
    // The real-time clock, in seconds since the epoch, against which the change times of the
    // file and its folder are aged; the system's when empty.
    std::function<double()> wallNow;

    // The system's steady clock, and a sleep of the calling thread.
    static Pace system();
};

// What a settling read found.
struct Read {
    std::optional<std::string> bytes;  // the last read; none when it failed
    std::error_code error;             // why the last read failed
    // The file was still changing when the limit passed, and no read was usable: what was read
    // is only a moment of someone else's save, not the file.
    bool unsettled = false;
};

// Reads `path` as RegularFile::read does. A failed first read (not a regular file, unreadable)
// is the answer at once. So is a missing file, unless its folder changed within the last
// `limit` (by the folder's change time; a change no later than the making of the file named
// `quietSibling` in the same folder does not count): an editor that saves by renaming moves
// the file away before it writes the new one, so the file is looked for again every `interval`
// until it is there, or the folder has been quiet for `limit`, or `limit` has passed; then it
// is missing. When `usable` refuses the bytes read, the file is read again every `interval`
// until `usable` accepts a read, or until the file kept its size, modification time and
// identity over one interval (it has settled, and what was read is the file), or until `limit`
// has passed; the last read is the answer. A file whose change time is older than `limit` has
// settled already: it is the answer at once. Otherwise an empty file settles only by staying
// the same until `limit`: empty is what a save in place looks like while its writer is held
// up. Still changing when `limit` passes: unsettled.
Read read(const std::string& path, const Pace& pace, const std::function<bool(std::string_view bytes)>& usable,
          std::string_view quietSibling = {});

}  // namespace qb::SettledFile
