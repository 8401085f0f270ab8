// What a web app's window controller is given: who the web app is, the user's home folder and
// the desktop services it hands work to.
#pragma once

#include <string>

#include "webhost/HostIdentity.h"
#include "webhost/HostPorts.h"

namespace qb::webhost {

struct HostSetup {
    HostIdentity identity;
    std::string home;  // the user's home folder: config.toml, Downloads
    HostPorts ports;
};

}  // namespace qb::webhost
