/*
 * Checks over a connected socket pair that SocketLine::readLine takes one line and not a byte
 * beyond it, and that overlong lines, silence and closed peers end in an IPCFailure. Short input
 * is written before reading on the same thread, while lines near the limit need a writer thread.
 * What is left in the socket afterwards shows where reading stopped.
 */
#include "ipc/SocketLine.h"

#include <gtest/gtest.h>
#include <sys/socket.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <thread>

#include "ipc/IPCError.h"
#include "ipc/UnixSocket.h"

namespace qb {
namespace {

struct Pair {
    UnixSocket::Descriptor reader;
    UnixSocket::Descriptor writer;
};

Pair makePair() {
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) throw std::runtime_error("socketpair");
    return {UnixSocket::Descriptor(fds[0]), UnixSocket::Descriptor(fds[1])};
}

// Turns the expected failure into a value to compare. If a line is read after all, the test is
// marked failed and the returned unavailable is only a filler.
IPCError readError(int fd, double timeout, std::size_t limit = SocketLine::lineLimit) {
    try {
        SocketLine::readLine(fd, timeout, limit);
    } catch (const IPCFailure& failure) {
        return failure.error;
    }
    ADD_FAILURE() << "a line was read";
    return IPCError::unavailable;
}

// Takes up to 64 unread bytes without waiting; nothing there, a closed peer and an error all give
// an empty string.
std::string pending(int fd) {
    char bytes[64];
    const ssize_t count = ::recv(fd, bytes, sizeof bytes, MSG_DONTWAIT);
    return count > 0 ? std::string(bytes, static_cast<std::size_t>(count)) : std::string();
}

TEST(SocketLine, ReturnsFirstLineAndLeavesTheRestUnread) {
    Pair pair = makePair();
    SocketLine::writeAll(pair.writer.get(), "first\nsecond\nthird");
    EXPECT_EQ(SocketLine::readLine(pair.reader.get(), 1.0), "first");
    EXPECT_EQ(pending(pair.reader.get()), "second\nthird");
}

TEST(SocketLine, EmptyLineIsReturnedEmpty) {
    Pair pair = makePair();
    SocketLine::writeAll(pair.writer.get(), "\n");
    EXPECT_EQ(SocketLine::readLine(pair.reader.get(), 1.0), "");
}

TEST(SocketLine, LineJustUnderTheLimitIsReadWhole) {
    Pair pair = makePair();
    const std::string line(SocketLine::lineLimit - 1, 'x');
    // A line this long does not fit the socket's buffer, so writing it on the reading thread would
    // block for good.
    std::thread writer([&] { SocketLine::writeAll(pair.writer.get(), line + "\nnext"); });
    const std::string read = SocketLine::readLine(pair.reader.get(), 30.0);
    writer.join();
    EXPECT_EQ(read.size(), line.size());
    EXPECT_EQ(read, line);
    EXPECT_EQ(pending(pair.reader.get()), "next");
}

TEST(SocketLine, LineReachingTheLimitFailsBeforeTheNextByteIsRead) {
    Pair pair = makePair();
    // Exactly lineLimit bytes with no newline among them: the read must fail there and leave the
    // newline in the socket.
    const std::string bytes(SocketLine::lineLimit, 'x');
    std::thread writer([&] { SocketLine::writeAll(pair.writer.get(), bytes + "\n"); });
    EXPECT_EQ(readError(pair.reader.get(), 30.0), IPCError::badResponse);
    writer.join();
    EXPECT_EQ(pending(pair.reader.get()), "\n");
}

TEST(SocketLine, SmallLimitCountsBytesBeforeTheNewline) {
    Pair pair = makePair();
    SocketLine::writeAll(pair.writer.get(), "abc\nabcd\n");
    // With a limit of 4, "abc" passes with 3 bytes before its newline, while "abcd" reaches 4 and
    // fails.
    EXPECT_EQ(SocketLine::readLine(pair.reader.get(), 1.0, 4), "abc");
    EXPECT_EQ(readError(pair.reader.get(), 1.0, 4), IPCError::badResponse);
}

TEST(SocketLine, SilentPeerTimesOut) {
    Pair pair = makePair();
    EXPECT_EQ(readError(pair.reader.get(), 0.2), IPCError::timedOut);
    // A time-out of zero, a negative one or NaN gives up without waiting.
    EXPECT_EQ(readError(pair.reader.get(), 0.0), IPCError::timedOut);
    EXPECT_EQ(readError(pair.reader.get(), -1.0), IPCError::timedOut);
    // NaN compares false with every number, so a plain check for a time-out of zero or less would
    // miss it.
    EXPECT_EQ(readError(pair.reader.get(), std::nan("")), IPCError::timedOut);
}

TEST(SocketLine, PeerClosingWithoutNewlineIsBadResponse) {
    Pair pair = makePair();
    SocketLine::writeAll(pair.writer.get(), R"({"id":"a","arguments":[]})");
    // Assigning an empty descriptor closes the writing end, so the reader meets the end of the
    // stream after complete JSON that still lacks its newline.
    pair.writer = UnixSocket::Descriptor();
    EXPECT_EQ(readError(pair.reader.get(), 1.0), IPCError::badResponse);
}

// Without MSG_NOSIGNAL this test would end the test process with SIGPIPE.
TEST(SocketLine, WritingToAPeerThatClosedFailsWithoutASignal) {
    Pair pair = makePair();
    pair.reader = UnixSocket::Descriptor();
    try {
        SocketLine::writeAll(pair.writer.get(), "ping\n");
        FAIL() << "the write succeeded";
    } catch (const IPCFailure& failure) {
        EXPECT_EQ(failure.error, IPCError::unavailable);
    }
}

}  // namespace
}  // namespace qb
