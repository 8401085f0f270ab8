// The host's identity from its bundle; see HostIdentity.h.
#include "webhost/HostIdentity.h"

#include <filesystem>
#include <system_error>

#include "core/identity/StableIdentity.h"
#include "core/paths/QuillbayPaths.h"
#include "core/web/PlistReader.h"

namespace qb::webhost {

std::optional<std::string> HostIdentity::bundleOfExecutable(std::string_view executable) {
    const std::filesystem::path program(executable);
    const std::filesystem::path macos = program.parent_path();
    const std::filesystem::path contents = macos.parent_path();
    if (macos.filename() != "MacOS" || contents.filename() != "Contents") return std::nullopt;
    return contents.parent_path().string();
}

HostIdentity HostIdentity::fromBundle(const std::string& bundlePath) {
    HostIdentity identity;
    const std::optional<PlistValue> plist = PlistReader::readFile(bundlePath + "/Contents/Info.plist");
    if (!plist || plist->asDict() == nullptr) return identity;
    identity.homeURL = plist->stringFor("QBURL").value_or("");
    identity.slug = plist->stringFor("QBSlug").value_or("");
    if (const std::optional<std::string> uuid = plist->stringFor("QBDataStoreUUID")) identity.dataStoreID = Uuid::parse(*uuid);
    if (const std::optional<std::string> name = plist->stringFor("CFBundleName")) identity.name = *name;
    identity.bundleIdentifier = plist->stringFor("CFBundleIdentifier").value_or("");
    return identity;
}

std::optional<Uuid> HostIdentity::dataStore() const {
    if (dataStoreID) return dataStoreID;
    if (bundleIdentifier.empty()) return std::nullopt;
    return StableIdentity::dataStoreIdentifier(bundleIdentifier);
}

HostIdentity HostIdentity::ofThisProcess() {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return {};
    const std::optional<std::string> bundle = bundleOfExecutable(self.string());
    return bundle ? fromBundle(*bundle) : HostIdentity{};
}

std::string dataStoreFolder(const std::optional<Uuid>& dataStoreID, const UserFolders& folders) {
    return QuillbayPaths::webDataDirectory(folders) + "/" + (dataStoreID ? dataStoreID->text() : std::string("default"));
}

}  // namespace qb::webhost
