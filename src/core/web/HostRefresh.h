// Which installed web-app bundles need the current web-host program, and the digest that
// fingerprints a web-host program.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace qb {

enum class HostRefresh {
    current,        // the bundle's host is the current one: nothing to do
    refresh,        // replace it now
    waitUntilQuit,  // replace it once the web app has quit
};

// current when the embedded digest is present and equals the current one; otherwise
// waitUntilQuit when the web app runs, else refresh.
HostRefresh hostRefresh(const std::optional<std::string>& embeddedDigest, std::string_view currentDigest,
                        bool running);

// SHA-1 of the bytes as 40 lower-case hexadecimal digits.
std::string hostDigest(std::span<const std::uint8_t> bytes);

// "<bundlePath>/Contents/MacOS/QuillbayWebHost".
std::string webHostExecutable(std::string_view bundlePath);

}  // namespace qb
