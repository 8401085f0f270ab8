// The command-line tool's side of the control socket: one request, one reply, one connection.
#pragma once

#include <string>

#include "core/protocol/RPCRequest.h"
#include "ipc/IPCReply.h"

namespace qb::IPCClient {

// Connects to the server at `path`, checks that it runs as this user, sends `request` and
// waits for the reply line (at most SocketLine::replyLimit bytes), all within `timeout`
// seconds: a server whose connection queue is full, or that stops reading, holds the caller
// no longer than one that does not answer. Never throws (beyond allocation): every failure is
// an IPCReply that says whether the request was delivered; a connect or send that ran out of
// time is notDelivered with IPCError::timedOut. A server of another user counts as
// unavailable and is sent nothing.
IPCReply request(const std::string& path, const RPCRequest& request, double timeout);

}  // namespace qb::IPCClient
