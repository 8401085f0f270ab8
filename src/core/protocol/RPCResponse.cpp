// Turns a command's result into the reply the control socket sends back.
#include "core/protocol/RPCResponse.h"

#include <utility>

namespace qb {

RPCResponse RPCResponse::fromOutput(std::string id, const CommandOutput& output) {
    return {std::move(id), output.exitCode, output.message, output.payload.canonicalString()};
}

}  // namespace qb
