// What can name an app beyond the configuration: the installed desktop entries and, in the
// running app, the windows on screen. The command router resolves app arguments against it.
#pragma once

#include <memory>
#include <vector>

#include "core/appid/InstalledApp.h"
#include "core/appid/WindowIdentity.h"

namespace qb {

class AppDirectory {
public:
    virtual ~AppDirectory() = default;
    // The installed applications; never null.
    virtual std::shared_ptr<const std::vector<InstalledApp>> installed() = 0;
    // The identities of the windows open now; none where windows cannot be seen.
    virtual std::vector<WindowIdentity> windows() { return {}; }
};

}  // namespace qb
