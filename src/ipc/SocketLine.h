// Moves one protocol line over a connected stream socket, in blocking mode.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "core/paths/RegularFile.h"

namespace qb::SocketLine {

// The longest request line the server accepts: a line of up to lineLimit - 1 bytes before its
// newline is read, one of lineLimit bytes is refused.
inline constexpr std::size_t lineLimit = 1'048'576;

// The longest reply line the client accepts, by the same rule: room for `config show --json`
// of the largest config.toml the app reads (RegularFile::defaultMaxBytes), whose text and
// decoded records, escaped as JSON (the records twice), take at most about six times the
// file's bytes. So whatever the tool shows by itself, it shows through the app too.
inline constexpr std::size_t replyLimit = 8 * RegularFile::defaultMaxBytes;

// Sends every byte of `data` on `fd`, without raising SIGPIPE when the peer has gone.
// Throws IPCFailure(unavailable) when a send fails (an interrupted send included).
void writeAll(int fd, std::string_view data);

// The same within `timeout` seconds (fixed at entry, as for readLine): a peer that stops
// reading cannot hold the sender longer. Throws IPCFailure(timedOut) when the deadline passes
// before the last byte left, and IPCFailure(unavailable) when a wait or send fails.
void writeAll(int fd, std::string_view data, double timeout);

// Receives one line from `fd` within `timeout` seconds (fixed at entry; a negative or NaN
// time-out counts as zero) and returns its bytes without the newline. Nothing after the
// newline is consumed. Waits in slices of at most one second.
// Throws IPCFailure:
//  - badResponse when `limit` bytes have gathered without a newline (checked before every
//    wait, so the next byte is never read), or when the peer closes before a newline;
//  - timedOut when the deadline passes first;
//  - unavailable when a wait or receive fails (an interrupted one included).
std::string readLine(int fd, double timeout, std::size_t limit = lineLimit);

}  // namespace qb::SocketLine
