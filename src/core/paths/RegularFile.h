// The one way the system reads its own small files (settings, stamps, markers): whatever sits
// at the path cannot stall the reader or make it read without bound.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <system_error>

namespace qb::RegularFile {

// Larger than any file the system keeps for itself.
inline constexpr std::size_t defaultMaxBytes = 16 * 1024 * 1024;

// The whole content of the regular file at `path` (symbolic links followed). The open never
// blocks, so a FIFO at the path cannot hang the reader. Nothing, with `error` set, when:
//  - nothing is there: ENOENT, or ENOTDIR when a folder on the way is a file;
//  - something other than a regular file is there: EISDIR for a folder, EINVAL otherwise;
//  - the file holds more than `maxBytes` bytes: EFBIG;
//  - opening or reading fails: the system's error.
// `error` is cleared on success. Throws nothing but std::bad_alloc.
std::optional<std::string> read(const std::string& path, std::error_code& error,
                                std::size_t maxBytes = defaultMaxBytes);

// The same for callers that treat every failure alike.
std::optional<std::string> read(const std::string& path, std::size_t maxBytes = defaultMaxBytes);

}  // namespace qb::RegularFile
