// Process exit statuses shared by every program and by the command results.
#pragma once

#include <cstdint>

namespace qb::ExitCode {

inline constexpr std::int32_t ok = 0;
inline constexpr std::int32_t usage = 1;        // bad command line, chord or address
inline constexpr std::int32_t config = 2;       // the configuration file cannot be read
inline constexpr std::int32_t unavailable = 3;  // a needed service or resource is missing
inline constexpr std::int32_t permission = 4;   // a desktop permission is missing
inline constexpr std::int32_t notFound = 5;     // the named thing does not exist
inline constexpr std::int32_t conflict = 6;     // the change collides with something existing
inline constexpr std::int32_t cancelled = 7;    // a removal was not confirmed
inline constexpr std::int32_t failed = 8;       // anything else

}  // namespace qb::ExitCode
