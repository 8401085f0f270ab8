// The command-line tool's side of the control socket: one request, one reply, one connection.
#pragma once

#include <string>

#include "core/protocol/RPCRequest.h"
#include "ipc/IPCReply.h"

namespace qb::IPCClient {

// Connects to the server at `path`, checks that it runs as this user, sends `request` and
// waits up to `timeout` seconds for the reply line (at most SocketLine::lineLimit bytes).
// Connecting and sending block without a time-out. Never throws (beyond allocation): every
// failure is an IPCReply that says whether the request was delivered. A server of another
// user counts as unavailable and is sent nothing.
IPCReply request(const std::string& path, const RPCRequest& request, double timeout);

}  // namespace qb::IPCClient
