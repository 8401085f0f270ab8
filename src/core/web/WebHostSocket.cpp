// The web host's lock and socket places; see WebHostSocket.h.
#include "core/web/WebHostSocket.h"

#include <filesystem>

#include "core/identity/SHA1.h"
#include "core/paths/QuillbayPaths.h"

namespace qb::WebHostSocket {

std::string lockPath(std::string_view dataFolder) { return std::string(dataFolder) + "/host.lock"; }

std::string privateFolder(const UserFolders& folders) {
    return std::filesystem::path(QuillbayPaths::resolvedSocketFile(folders)).parent_path().string();
}

std::optional<std::string> path(std::string_view dataFolder, std::string_view privateFolder) {
    std::string inFolder = std::string(dataFolder) + "/host.sock";
    if (inFolder.size() <= pathLimit) return inFolder;
    if (privateFolder.empty()) return std::nullopt;
    SHA1::Context hash;
    hash.update(dataFolder);
    // Three bytes over "quillbay.sock", as the limit is over the control socket's: it fits
    // wherever that socket does.
    std::string named = std::string(privateFolder) + "/w-" + SHA1::hex(hash.finish()).substr(0, 9) + ".sock";
    if (named.size() > pathLimit) return std::nullopt;
    return named;
}

}  // namespace qb::WebHostSocket
