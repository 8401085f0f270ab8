// What one command line of the tool comes to: the texts to print and the exit status.
#pragma once

#include <cstdint>
#include <string>

namespace qb {

struct SessionResult {
    std::int32_t exitCode = 0;  // the process exit status, 0 to 255
    std::string stdout;         // printed first, as it stands (may be empty)
    std::string stderr;         // printed after stdout, as it stands (may be empty)

    friend bool operator==(const SessionResult&, const SessionResult&) = default;
};

}  // namespace qb
