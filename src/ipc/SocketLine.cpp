// Line transfer for the control socket. Reading peeks ahead and then takes exactly the bytes
// up to the newline, so a second line sent in the same burst stays in the socket, without
// paying two system calls per byte on a 1 MiB line.
#include "ipc/SocketLine.h"

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <array>
#include <chrono>
#include <cmath>
#include <cstring>

#include "ipc/IPCError.h"

namespace qb::SocketLine {

namespace {

using Clock = std::chrono::steady_clock;

// Longer waits are cut here so the deadline arithmetic cannot overflow the clock.
constexpr double longestTimeout = 1e9;
constexpr int longestSliceMs = 1000;
constexpr std::size_t chunkSize = 4096;

Clock::time_point deadlineAfter(double timeout) {
    if (!(timeout > 0)) timeout = 0;  // also catches NaN
    timeout = std::min(timeout, longestTimeout);
    return Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(timeout));
}

}  // namespace

void writeAll(int fd, std::string_view data) {
    std::size_t offset = 0;
    while (offset < data.size()) {
        const ssize_t sent = ::send(fd, data.data() + offset, data.size() - offset, MSG_NOSIGNAL);
        if (sent < 0) throw IPCFailure(IPCError::unavailable);
        offset += static_cast<std::size_t>(sent);
    }
}

void writeAll(int fd, std::string_view data, double timeout) {
    const Clock::time_point deadline = deadlineAfter(timeout);
    std::size_t offset = 0;
    while (offset < data.size()) {
        const ssize_t sent = ::send(fd, data.data() + offset, data.size() - offset, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent >= 0) {
            offset += static_cast<std::size_t>(sent);
            continue;
        }
        if (errno != EAGAIN && errno != EWOULDBLOCK) throw IPCFailure(IPCError::unavailable);
        const Clock::duration left = deadline - Clock::now();
        if (left <= Clock::duration::zero()) throw IPCFailure(IPCError::timedOut);
        const auto leftMs = std::chrono::ceil<std::chrono::milliseconds>(left).count();
        pollfd waiting{fd, POLLOUT, 0};
        if (::poll(&waiting, 1, static_cast<int>(std::min<long long>(leftMs, longestSliceMs))) < 0) {
            throw IPCFailure(IPCError::unavailable);
        }
    }
}

std::string readLine(int fd, double timeout, std::size_t limit) {
    const Clock::time_point deadline = deadlineAfter(timeout);
    std::string buffer;
    std::array<char, chunkSize> chunk{};
    for (;;) {
        if (buffer.size() >= limit) throw IPCFailure(IPCError::badResponse);
        const Clock::duration left = deadline - Clock::now();
        if (left <= Clock::duration::zero()) throw IPCFailure(IPCError::timedOut);
        const auto leftMs = std::chrono::duration_cast<std::chrono::milliseconds>(left).count();
        pollfd waiting{fd, POLLIN, 0};
        const int ready = ::poll(&waiting, 1, static_cast<int>(std::min<long long>(leftMs, longestSliceMs)));
        if (ready < 0) throw IPCFailure(IPCError::unavailable);
        if (ready == 0) continue;

        // Never look past the limit: the byte that would exceed it must stay unread.
        const std::size_t want = std::min(chunk.size(), limit - buffer.size());
        const ssize_t peeked = ::recv(fd, chunk.data(), want, MSG_PEEK);
        if (peeked == 0) throw IPCFailure(IPCError::badResponse);
        if (peeked < 0) throw IPCFailure(IPCError::unavailable);
        const auto available = static_cast<std::size_t>(peeked);
        const void* newline = std::memchr(chunk.data(), '\n', available);
        const std::size_t take =
            newline == nullptr ? available : static_cast<std::size_t>(static_cast<const char*>(newline) - chunk.data()) + 1;
        // The bytes were just peeked, so this takes them without waiting.
        const ssize_t taken = ::recv(fd, chunk.data(), take, MSG_WAITALL);
        if (taken < 0 || static_cast<std::size_t>(taken) != take) throw IPCFailure(IPCError::unavailable);
        if (newline != nullptr) {
            buffer.append(chunk.data(), take - 1);
            return buffer;
        }
        buffer.append(chunk.data(), take);
    }
}

}  // namespace qb::SocketLine
