// Running applications and launching: the workspace of the desktop session.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/appid/WindowIdentity.h"

namespace qb::port {

enum class ActivationPolicy { regular, accessory, prohibited };

struct RunningApp {
    std::int32_t pid = 0;
    std::string bundleIdentifier;  // "" when the application has none
    // What the application's first window tells of it, when the desktop reports it.
    WindowIdentity identity;
    std::string name;
    ActivationPolicy policy = ActivationPolicy::regular;
    bool terminated = false;
    bool hidden = false;
    friend bool operator==(const RunningApp&, const RunningApp&) = default;
};

class WorkspacePort {
public:
    virtual ~WorkspacePort() = default;

    // Every running application in a stable order (launch order); terminated ones may still
    // appear, flagged.
    virtual std::vector<RunningApp> runningApplications() = 0;
    virtual std::optional<RunningApp> frontmostApplication() = 0;
    virtual std::optional<RunningApp> runningApplication(std::int32_t pid) = 0;

    // Brings the application forward with its key window; false when it is gone.
    virtual bool activate(std::int32_t pid) = 0;
    virtual bool hide(std::int32_t pid) = 0;

    // The installed application's path for a bundle identifier; nullopt when none is installed.
    virtual std::optional<std::string> urlForApplication(std::string_view bundleIdentifier) = 0;

    // Launches the application at `path`: the started process's pid (0 when not known);
    // nullopt when it could not be started (no program to run, or the start failed at once).
    // Whether it then shows a window is not reported.
    virtual std::optional<std::int32_t> openApplication(const std::string& path, bool activates) = 0;

    // Opens an address with its handler; false when nothing can open it.
    virtual bool openURL(const std::string& url) = 0;

    // This program's own process identifier.
    virtual std::int32_t currentPid() = 0;
};

}  // namespace qb::port
