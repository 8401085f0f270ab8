// Host refresh rule and host digest.
#include "core/web/HostRefresh.h"

#include <filesystem>

#include "core/identity/SHA1.h"
#include "core/web/WebAppBundlePlan.h"

namespace qb {

HostRefresh hostRefresh(const std::optional<std::string>& embeddedDigest, std::string_view currentDigest,
                        bool running) {
    // A missing digest falls through like a differing one, so that bundle counts as outdated. The
    // match is exact text, letter case included.
    if (embeddedDigest && *embeddedDigest == currentDigest) return HostRefresh::current;
    return running ? HostRefresh::waitUntilQuit : HostRefresh::refresh;
}

std::string hostDigest(std::span<const std::uint8_t> bytes) { return SHA1::hex(SHA1::hash(bytes)); }

std::string webHostExecutable(std::string_view bundlePath) {
    // Joining as paths adds a separator only where needed: "/a/b.app" and "/a/b.app/" give the
    // same result.
    return (std::filesystem::path(std::string(bundlePath)) / "Contents" / "MacOS" /
            std::string(WebAppBundlePlan::executableName))
        .string();
}

}  // namespace qb
