// What one exchange with the running app came to. The command-line session runs a command
// itself only when the request was never delivered, so the app cannot have run it too.
#pragma once

#include <optional>
#include <utility>

#include "core/protocol/RPCResponse.h"
#include "ipc/IPCError.h"

namespace qb {

struct IPCReply {
    enum class Delivery {
        // No server took the request: no socket file, connect refused or impossible, path
        // too long, a server of another user, or a send that failed before the whole line left.
        // With IPCError::timedOut a server is there but did not take the line in time (its
        // connection queue was full, or it stopped reading).
        notDelivered,
        // The whole request line was written but no valid reply came back (time-out, the
        // server closed, a reply too long or undecodable). The app may have run the command.
        deliveredWithoutReply,
        // A valid reply arrived.
        replied,
    };

    Delivery delivery = Delivery::notDelivered;
    std::optional<RPCResponse> response;  // set exactly when delivery is replied
    std::optional<IPCError> error;        // set exactly when it is not (an undecodable reply is badResponse)

    bool delivered() const noexcept { return delivery != Delivery::notDelivered; }

    static IPCReply notDelivered(IPCError error) { return {Delivery::notDelivered, std::nullopt, error}; }
    static IPCReply deliveredWithoutReply(IPCError error) {
        return {Delivery::deliveredWithoutReply, std::nullopt, error};
    }
    static IPCReply replied(RPCResponse response) { return {Delivery::replied, std::move(response), std::nullopt}; }

    friend bool operator==(const IPCReply&, const IPCReply&) = default;
};

}  // namespace qb
