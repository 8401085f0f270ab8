// The app names a command resolves against inside the running app: the installed
// applications, and the windows open now (so "org.gtk.Demo" finds the app whose windows
// announce it). The tool without the app has only the installed applications.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "core/appid/AppCatalogue.h"
#include "core/appid/AppDirectory.h"

namespace qb {

class LiveApps : public AppDirectory {
public:
    using Windows = std::function<std::vector<WindowIdentity>()>;
    // Both must outlive this object; `windows` is asked only when a name needs it.
    LiveApps(AppCatalogue& catalogue, Windows windows) : catalogue_(catalogue), windows_(std::move(windows)) {}

    std::shared_ptr<const std::vector<InstalledApp>> installed() override { return catalogue_.installed(); }
    std::vector<WindowIdentity> windows() override { return windows_ ? windows_() : std::vector<WindowIdentity>{}; }

private:
    AppCatalogue& catalogue_;
    Windows windows_;
};

}  // namespace qb
