// The web host's lock and socket places; see WebHostSocket.h.
#include "core/web/WebHostSocket.h"

#include "core/identity/SHA1.h"

namespace qb::WebHostSocket {

std::string lockPath(std::string_view dataFolder) { return std::string(dataFolder) + "/host.lock"; }

std::optional<std::string> path(std::string_view dataFolder, std::string_view runtimeDir) {
    std::string inFolder = std::string(dataFolder) + "/host.sock";
    if (inFolder.size() <= pathLimit) return inFolder;
    if (runtimeDir.empty()) return std::nullopt;
    SHA1::Context hash;
    hash.update(dataFolder);
    std::string named = std::string(runtimeDir) + "/quillbay-webhost-" + SHA1::hex(hash.finish()).substr(0, 20) + ".sock";
    if (named.size() > pathLimit) return std::nullopt;
    return named;
}

}  // namespace qb::WebHostSocket
