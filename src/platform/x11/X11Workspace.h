// Running applications as the window manager's clients show them: one application per owner
// pid, in the order its first window was mapped, identified by that window's app id (AppIds:
// our own property, _GTK_APPLICATION_ID, the desktop entry matched by WM_CLASS or by the
// program, else what the window announces). Launching goes through desktop entries or a
// bundle's Contents/MacOS/ program, always as an argument vector.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/appid/AppCatalogue.h"
#include "platform/ports/WorkspacePort.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11Window.h"

namespace qb::x11 {

class X11Workspace : public port::WorkspacePort {
public:
    // The program's own windows carry this identifier and are never listed.
    static constexpr std::string_view ownBundleIdentifier = "app.quillbay.mac";

    X11Workspace(X11Connection& connection, AppCatalogue& apps) : connection_(connection), apps_(apps) {}

    std::vector<port::RunningApp> runningApplications() override;
    // The owner of the active window.
    std::optional<port::RunningApp> frontmostApplication() override;
    std::optional<port::RunningApp> runningApplication(std::int32_t pid) override;
    // Activates the application's front-most window (a hidden one is shown); false without one.
    bool activate(std::int32_t pid) override;
    // Minimizes every window of the application; false without one.
    bool hide(std::int32_t pid) override;
    // The path of the desktop entry the app id stands for (AppIds::entryOf); nullopt when none
    // is installed.
    std::optional<std::string> urlForApplication(std::string_view bundleIdentifier) override;
    // A ".desktop" path runs its Exec (field codes expanded, never through a shell); a bundle
    // folder runs Contents/MacOS/<CFBundleExecutable> (or the folder's only program there).
    // False, and a log line, when there is nothing to run or it could not be started.
    std::optional<std::int32_t> openApplication(const std::string& path, bool activates) override;
    // Hands the address to xdg-open; false when it cannot start or the address is unusable.
    bool openURL(const std::string& url) override;
    std::int32_t currentPid() override;

    // The app id reported for a window (see the class comment).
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

    X11Connection& connection_;
    AppCatalogue& apps_;
};

}  // namespace qb::x11
