// The client keeps "never delivered" apart from "delivered, no good reply": only in the first
// case may the caller run the command itself without risking running it twice.
#include "ipc/IPCClient.h"

#include <sys/socket.h>
#include <sys/time.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

#include "core/base/QuillbayError.h"
#include "core/protocol/RPCCodec.h"
#include "ipc/SocketLine.h"
#include "ipc/UnixSocket.h"

namespace qb::IPCClient {

namespace {

using Clock = std::chrono::steady_clock;

// Longer time-outs are cut here, as the socket line routines do.
constexpr double longestTimeout = 1e9;

// Connecting to a Unix-domain socket whose connection queue is full waits for room, and the
// only bound on that wait is the socket's send time-out; on expiry connect fails with EAGAIN.
bool connectWithin(int fd, const UnixSocket::Address& address, double seconds, IPCError& error) {
    // A zero time-out would mean no time-out at all.
    const double wait = std::max(seconds, 1e-6);
    timeval limit{};
    limit.tv_sec = static_cast<time_t>(wait);
    limit.tv_usec = static_cast<suseconds_t>((wait - static_cast<double>(limit.tv_sec)) * 1e6);
    if (limit.tv_sec == 0 && limit.tv_usec == 0) limit.tv_usec = 1;
    if (::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit) != 0) {
        error = IPCError::unavailable;
        return false;
    }
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address.storage), address.length) == 0) return true;
    error = errno == EAGAIN || errno == EWOULDBLOCK || errno == EINPROGRESS ? IPCError::timedOut : IPCError::unavailable;
    return false;
}

}  // namespace

IPCReply request(const std::string& path, const RPCRequest& request, double timeout) {
    // One deadline for connecting, sending and the reply.
    if (!(timeout > 0)) timeout = 0;  // also catches NaN
    timeout = std::min(timeout, longestTimeout);
    const Clock::time_point start = Clock::now();
    const auto secondsLeft = [&] {
        return std::max(0.0, timeout - std::chrono::duration<double>(Clock::now() - start).count());
    };

    UnixSocket::Address address;
    UnixSocket::Descriptor socket;
    try {
        address = UnixSocket::address(path);
        socket = UnixSocket::openStream();
    } catch (const IPCFailure& failure) {
        return IPCReply::notDelivered(failure.error);
    }
    IPCError connectError = IPCError::unavailable;
    if (!connectWithin(socket.get(), address, secondsLeft(), connectError)) return IPCReply::notDelivered(connectError);
    // Another user's process listening on our path must never see our command line.
    if (!UnixSocket::peerIsSameUser(socket.get())) return IPCReply::notDelivered(IPCError::unavailable);

    try {
        SocketLine::writeAll(socket.get(), RPCCodec::encodeLine(request), secondsLeft());
    } catch (const IPCFailure& failure) {
        // The line did not leave whole, so the server cannot have decoded it.
        return IPCReply::notDelivered(failure.error);
    }

    std::string line;
    try {
        line = SocketLine::readLine(socket.get(), secondsLeft(), SocketLine::replyLimit);
    } catch (const IPCFailure& failure) {
        return IPCReply::deliveredWithoutReply(failure.error);
    }
    try {
        return IPCReply::replied(RPCCodec::decode<RPCResponse>(line));
    } catch (const QuillbayError&) {
        return IPCReply::deliveredWithoutReply(IPCError::badResponse);
    }
}

}  // namespace qb::IPCClient
