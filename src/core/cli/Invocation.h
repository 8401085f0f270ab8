// One parsed command line: the global settings and the command to run.
#pragma once

#include <algorithm>
#include <optional>
#include <string>

#include "core/cli/Command.h"

namespace qb {

struct Invocation {
    bool json = false;                      // "--json": print one JSON object instead of text
    bool yes = false;                       // "--yes": confirms a removing command
    std::optional<std::string> configPath;  // "--config": run on this file instead of asking the app
    double timeout = 5;                     // "--timeout": seconds to wait for the app; finite, > 0
    Command command;                        // `help` by default

    // How long whoever answers may work on the command: all but a second of `timeout`, and
    // half of it at least, so the answer comes before the caller stops waiting.
    double answerWithin() const { return std::max(timeout - 1, timeout / 2); }

    friend bool operator==(const Invocation&, const Invocation&) = default;
};

}  // namespace qb
