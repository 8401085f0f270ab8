// Text and JSON rendering of command results.
#include "core/cli/CommandOutput.h"

#include "core/base/Decimal.h"

namespace qb {

std::string CommandOutput::rendered(bool json) const {
    if (!json) return message;
    // Written in place rather than through a JSONValue, which would copy the whole payload;
    // the four keys are ASCII and already in canonical order.
    std::string out = "{\"exitCode\":";
    out += decimalText(exitCode);
    out += ",\"message\":";
    appendQuotedJSON(out, message);
    out += ok() ? ",\"ok\":true,\"result\":" : ",\"ok\":false,\"result\":";
    out += payload.canonicalString();
    out += '}';
    return out;
}

}  // namespace qb
