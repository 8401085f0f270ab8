// The client keeps "never delivered" apart from "delivered, no good reply": only in the first
// case may the caller run the command itself without risking running it twice.
#include "ipc/IPCClient.h"

#include <sys/socket.h>

#include "core/base/QuillbayError.h"
#include "core/protocol/RPCCodec.h"
#include "ipc/SocketLine.h"
#include "ipc/UnixSocket.h"

namespace qb::IPCClient {

IPCReply request(const std::string& path, const RPCRequest& request, double timeout) {
    UnixSocket::Address address;
    UnixSocket::Descriptor socket;
    try {
        address = UnixSocket::address(path);
        socket = UnixSocket::openStream();
    } catch (const IPCFailure& failure) {
        return IPCReply::notDelivered(failure.error);
    }
    if (::connect(socket.get(), reinterpret_cast<const sockaddr*>(&address.storage), address.length) != 0) {
        return IPCReply::notDelivered(IPCError::unavailable);
    }
    // Another user's process listening on our path must never see our command line.
    if (!UnixSocket::peerIsSameUser(socket.get())) return IPCReply::notDelivered(IPCError::unavailable);

    try {
        SocketLine::writeAll(socket.get(), RPCCodec::encodeLine(request));
    } catch (const IPCFailure& failure) {
        // The line did not leave whole, so the server cannot have decoded it.
        return IPCReply::notDelivered(failure.error);
    }

    std::string line;
    try {
        line = SocketLine::readLine(socket.get(), timeout);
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
