// What a web app's window controller is given: who the web app is, the user's folders and
// the desktop services it hands work to.
#pragma once

#include <string>

#include "core/paths/UserFolders.h"
#include "webhost/HostIdentity.h"
#include "webhost/HostPorts.h"

namespace qb::webhost {

struct HostSetup {
    HostIdentity identity;
    UserFolders folders;  // the user's folders: config.toml, Downloads
    HostPorts ports;
};

}  // namespace qb::webhost
