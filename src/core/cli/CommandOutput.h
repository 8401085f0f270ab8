// The result of every command: an exit status, a text for people and a JSON payload for
// programs, and the text printed for it.
#pragma once

#include <cstdint>
#include <string>

#include "core/json/JSONValue.h"

namespace qb {

struct CommandOutput {
    std::int32_t exitCode = 0;        // 0 is success
    std::string message;              // lines joined by "\n", no final newline
    JSONValue payload = JSONValue::Object{};  // an object in every output the router makes

    bool ok() const { return exitCode == 0; }

    // Without JSON: the message. With JSON: one compact object with the keys sorted,
    // {"exitCode":..,"message":..,"ok":..,"result":<payload>}. No final newline either way.
    std::string rendered(bool json) const;

    friend bool operator==(const CommandOutput&, const CommandOutput&) = default;
};

}  // namespace qb
