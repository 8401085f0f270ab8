// The reply line of a control-socket exchange: a command's outcome as the app ran it.
#pragma once

#include <cstdint>
#include <string>

#include "core/cli/CommandOutput.h"

namespace qb {

struct RPCResponse {
    std::string id;             // the request's id (the server always sets it)
    std::int64_t exitCode = 0;  // the command's exit status
    std::string message;        // the text the tool prints in direct mode
    std::string payload;        // the command's JSON result as compact JSON text, not a nested object

    // A reply for `output`: its exit status widened, its message, and its payload written as
    // canonical JSON (compact, keys sorted).
    static RPCResponse fromOutput(std::string id, const CommandOutput& output);

    friend bool operator==(const RPCResponse&, const RPCResponse&) = default;
};

}  // namespace qb
