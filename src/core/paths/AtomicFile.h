// The one way the system writes its own files: readers and file watchers see either
// the old content or the new, never a half-written file.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace qb::AtomicFile {

// Replaces the file at `path` with `bytes`:
//  - a symbolic link at `path` (or a chain of them) stays: the file it leads to is replaced,
//    in that file's own folder (a dangling link gets its file made); a link to a folder,
//    a device or a pipe, or a loop of links, throws;
//  - creates the parent folder and every missing folder above it;
//  - writes a hidden temporary file ".quillbay-<UUID>.tmp" in that folder (created
//    exclusively, flushed to disk) and renames it over `path`;
//  - a new file gets `mode`; a replaced file keeps its own permission bits, except that
//    execute bits asked for in `mode` (scripts) are always added;
//  - on any failure the temporary file is removed and the target is left untouched;
//  - after a successful write, sweep() of that folder.
// Throws std::filesystem::filesystem_error (the system's error code and the path).
void write(std::span<const std::uint8_t> bytes, const std::string& path, std::uint16_t mode);

// The same, with `beforeReplace` called once the new content is on disk, just before the rename
// that puts it in place: whatever it throws ends the write as any failure does (the temporary
// file goes, the target stays untouched) and is passed on. A caller that must not replace a
// file someone else changed meanwhile checks it there, as late as it can.
void write(std::span<const std::uint8_t> bytes, const std::string& path, std::uint16_t mode,
           const std::function<void()>& beforeReplace);

// The same for text, written as its UTF-8 bytes exactly.
void write(std::string_view text, const std::string& path, std::uint16_t mode);

// Removes, from the folder a write of `path` puts its temporary file in, the temporary files
// (named as above, regular, this user's) of writers that are gone, however recently: a writer
// holds its file's lock (flock) until the file is renamed into place. No other file is touched;
// a folder that cannot be read is left as it is.
void sweep(const std::string& path);

}  // namespace qb::AtomicFile
