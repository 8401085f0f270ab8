// Running applications as the window manager's clients show them: one application per owner
// pid, in the order its first window was mapped. Bundle identifiers come from our own
// property, else _GTK_APPLICATION_ID, else the desktop entry whose StartupWMClass (or id)
// matches the window class, else "". Launching goes through desktop entries or a bundle's
// Contents/MacOS/ program, always as an argument vector.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/ports/WorkspacePort.h"
#include "platform/x11/DesktopEntryIndex.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11Window.h"

namespace qb::x11 {

class X11Workspace : public port::WorkspacePort {
public:
    // The program's own windows carry this identifier and are never listed.
    static constexpr std::string_view ownBundleIdentifier = "app.quillbay.mac";

    X11Workspace(X11Connection& connection, DesktopEntryIndex& entries) : connection_(connection), entries_(entries) {}

    std::vector<port::RunningApp> runningApplications() override;
    // The owner of the active window.
    std::optional<port::RunningApp> frontmostApplication() override;
    std::optional<port::RunningApp> runningApplication(std::int32_t pid) override;
    // Activates the application's front-most window (a hidden one is shown); false without one.
    bool activate(std::int32_t pid) override;
    // Minimizes every window of the application; false without one.
    bool hide(std::int32_t pid) override;
    // The desktop entry's path for the identifier (as a file id, our web apps' escaped file
    // id, or a StartupWMClass); nullopt when none is installed.
    std::optional<std::string> urlForApplication(std::string_view bundleIdentifier) override;
    // A ".desktop" path runs its Exec; a bundle folder runs Contents/MacOS/<CFBundleExecutable>
    // (or the folder's only program there). Failures are logged.
    void openApplication(const std::string& path, bool activates) override;
    // Hands the address to xdg-open; false when it cannot start or the address is unusable.
    bool openURL(const std::string& url) override;
    std::int32_t currentPid() override;

    // The identifier reported for a window (see the class comment).
    std::string bundleIdentifier(const X11Window& window);

    // Marks a window of this program as the app's own (our identifier property), so it is
    // never listed as another application's window: the app's panels.
    void markOwnWindow(std::uint32_t window);

private:
    struct Client {
        X11Window window;
        std::int32_t pid = 0;
    };
    // Managed clients with a pid, in mapping order.
    std::vector<Client> clients();
    std::vector<port::RunningApp> build(const std::vector<Client>& clients);
    // The desktop entry of an identifier: as a file id, as our escaped file id, or by
    // StartupWMClass.
    std::optional<InstalledApp> entryFor(std::string_view bundleIdentifier);

    X11Connection& connection_;
    DesktopEntryIndex& entries_;
};

}  // namespace qb::x11
