// The request line of a control-socket exchange: one command line for the running app.
#pragma once

#include <string>
#include <vector>

namespace qb {

struct RPCRequest {
    // Identifies the exchange; the reply carries the same id back.
    std::string id;
    // The command line as the tool received it, program name excluded, global flags kept;
    // the app parses it again.
    std::vector<std::string> arguments;

    friend bool operator==(const RPCRequest&, const RPCRequest&) = default;
};

}  // namespace qb
