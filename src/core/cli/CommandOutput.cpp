// Text and JSON rendering of command results.
#include "core/cli/CommandOutput.h"

namespace qb {

std::string CommandOutput::rendered(bool json) const {
    if (!json) return message;
    JSONValue::Object object;
    object.emplace("exitCode", exitCode);
    object.emplace("message", message);
    object.emplace("ok", ok());
    object.emplace("result", payload);
    return JSONValue(std::move(object)).canonicalString();
}

}  // namespace qb
