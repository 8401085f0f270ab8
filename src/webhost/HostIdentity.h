// Who this web-host process is: what the bundle it runs from says in its Info.plist.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/identity/Uuid.h"
#include "core/paths/UserFolders.h"

namespace qb::webhost {

struct HostIdentity {
    std::string homeURL;                   // "QBURL" when it is text, else ""
    std::string slug;                      // "QBSlug" when it is text, else ""
    std::optional<Uuid> dataStoreID;       // "QBDataStoreUUID" when it is a UUID
    std::string name = "Quillbay";         // "CFBundleName" when it is text
    std::string bundleIdentifier;          // "CFBundleIdentifier" when it is text, else ""
    // The bundle is going or gone: its Info.plist is missing, or the program file this process
    // runs was deleted and not replaced, as when the web app is removed while it starts. The
    // name is then the bundle folder's (Mail for Mail.app) unless the Info.plist still gave one.
    bool removed = false;

    // The web app's data store: dataStoreID; without one, the identifier the bundle writer
    // derives from the bundle identifier (StableIdentity::dataStoreIdentifier), so every web
    // app has a store (and a single-instance lock) of its own; none without either.
    std::optional<Uuid> dataStore() const;

    // The bundle folder of a program at <bundle>/Contents/MacOS/<program>; none otherwise.
    static std::optional<std::string> bundleOfExecutable(std::string_view executable);
    // The identity from <bundle>/Contents/Info.plist; the defaults when it cannot be read.
    static HostIdentity fromBundle(const std::string& bundlePath);
    // The identity of this process's own bundle (from /proc/self/exe, which names a deleted
    // program file with " (deleted)" after its path).
    static HostIdentity ofThisProcess();
};

// Where the web app keeps its cookies and storage: QuillbayPaths::webDataDirectory + "/<UUID>"
// for HostIdentity::dataStore(), or ".../default" without one.
std::string dataStoreFolder(const std::optional<Uuid>& dataStoreID, const UserFolders& folders);

}  // namespace qb::webhost
