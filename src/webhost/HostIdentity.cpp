// The host's identity from its bundle; see HostIdentity.h.
#include "webhost/HostIdentity.h"

#include <filesystem>
#include <system_error>

#include "core/identity/StableIdentity.h"
#include "core/paths/QuillbayPaths.h"
#include "core/web/PlistReader.h"

namespace qb::webhost {

namespace {

// What a removed bundle is still called: its folder's name, Mail for Mail.app.
void nameAfterFolder(HostIdentity& identity, const std::string& bundlePath) {
    // A path ending in a slash has an empty last component and so no extension; the default name
    // then stays.
    const std::filesystem::path folder(bundlePath);
    if (folder.extension() == ".app" && !folder.stem().empty()) identity.name = folder.stem().string();
}

}  // namespace

// Works on the text of the path alone, so it still answers for a program already deleted. From
// /a/Mail.app/Contents/MacOS/host it climbs past MacOS and Contents to /a/Mail.app.
std::optional<std::string> HostIdentity::bundleOfExecutable(std::string_view executable) {
    const std::filesystem::path program(executable);
    const std::filesystem::path macos = program.parent_path();
    const std::filesystem::path contents = macos.parent_path();
    if (macos.filename() != "MacOS" || contents.filename() != "Contents") return std::nullopt;
    return contents.parent_path().string();
}

HostIdentity HostIdentity::fromBundle(const std::string& bundlePath) {
    HostIdentity identity;
    const std::string plistPath = bundlePath + "/Contents/Info.plist";
    std::error_code error;
    // exists() returns false both for a missing file and for a failed check. Only the first leaves
    // error clear, so a folder that cannot be searched does not mark the app as removed.
    if (!std::filesystem::exists(plistPath, error) && !error) {
        identity.removed = true;
        nameAfterFolder(identity, bundlePath);
        return identity;
    }
    const std::optional<PlistValue> plist = PlistReader::readFile(plistPath);
    // The file is there but unreadable or not a dictionary: the defaults go back with removed
    // still false.
    if (!plist || plist->asDict() == nullptr) return identity;
    identity.homeURL = plist->stringFor("QBURL").value_or("");
    identity.slug = plist->stringFor("QBSlug").value_or("");
    // Text that does not parse as a UUID leaves dataStoreID empty, and dataStore() then falls back
    // to the bundle identifier.
    if (const std::optional<std::string> uuid = plist->stringFor("QBDataStoreUUID")) identity.dataStoreID = Uuid::parse(*uuid);
    // Assigned only when present, because name has a default that value_or("") would wipe out.
    if (const std::optional<std::string> name = plist->stringFor("CFBundleName")) identity.name = *name;
    identity.bundleIdentifier = plist->stringFor("CFBundleIdentifier").value_or("");
    return identity;
}

// The stored UUID must win over the derived one, or an app that has its own would open a different
// folder.
std::optional<Uuid> HostIdentity::dataStore() const {
    if (dataStoreID) return dataStoreID;
    if (bundleIdentifier.empty()) return std::nullopt;
    return StableIdentity::dataStoreIdentifier(bundleIdentifier);
}

HostIdentity HostIdentity::ofThisProcess() {
    std::error_code error;
    std::string self = std::filesystem::read_symlink("/proc/self/exe", error).string();
    if (error) return {};
    constexpr std::string_view deletedMark = " (deleted)";
    bool deleted = false;
    // A program file replaced since (a bundle written anew) is no removal: the path is there.
    if (self.ends_with(deletedMark)) {
        // The mark must go before the check below, which needs the real path: "/a/host (deleted)"
        // is cut from 17 characters to 7, "/a/host".
        self.resize(self.size() - deletedMark.size());
        deleted = !std::filesystem::exists(self, error) && !error;
    }
    const std::optional<std::string> bundle = bundleOfExecutable(self);
    if (!bundle) return {};
    HostIdentity identity = fromBundle(*bundle);
    // Only ever sets the flag, so a removal fromBundle found through the missing Info.plist is
    // kept.
    if (deleted) identity.removed = true;
    return identity;
}

// Every host without an identifier gets the same "default" folder.
std::string dataStoreFolder(const std::optional<Uuid>& dataStoreID, const UserFolders& folders) {
    return QuillbayPaths::webDataDirectory(folders) + "/" + (dataStoreID ? dataStoreID->text() : std::string("default"));
}

}  // namespace qb::webhost
