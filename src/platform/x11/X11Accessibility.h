// Window access over EWMH: managed clients read and written by attribute name. Frames are
// the visible frames (the manager's decorations included, a client-side shadow left out) in
// root coordinates, top-left, on read and write.
// Thread-safe: every call is a self-contained exchange with the server.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "platform/ports/AccessibilityPort.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11Window.h"

namespace qb::x11 {

class X11Accessibility : public port::AccessibilityPort {
public:
    explicit X11Accessibility(X11Connection& connection) : connection_(connection) {}

    // True when an EWMH window manager runs and the session is not a Wayland one; the
    // manager's check window is read from the window cache, so asking again costs no request
    // while the manager stays.
    bool isProcessTrusted() override;
    bool waylandSession() override;
    port::AxElement systemWide() override;
    port::AxElement application(std::int32_t pid) override;

    // Windows: "AXPosition", "AXSize", "AXRole", "AXSubrole", "AXMinimized", "AXFullScreen",
    // "AXTitle", "AXCloseButton", "AXMain". Applications: "AXWindows" (front to back),
    // "AXFocusedWindow", "AXTitle", "AXRole", "AXFrontmost", "AXHidden". System-wide:
    // "AXFocusedWindow", "AXFocusedApplication". A vanished window answers invalidElement.
    port::AxError copyAttribute(port::AxElement element, std::string_view name, port::AxValue& out) override;

    // Windows: "AXPosition" (Point), "AXSize" (Size), "AXMinimized", "AXFullScreen", "AXMain"
    // (bool). Sent to the window manager and not awaited: a read right after a write may still
    // see the old value.
    port::AxError setAttribute(port::AxElement element, std::string_view name, const port::AxValue& value) override;
    // One _NET_MOVERESIZE_WINDOW for a window; other elements as the port does it.
    port::AxError setFrame(port::AxElement element, port::Point position, port::Size size, bool sizeFirst) override;

    // "AXRaise" on a window (focus and raise), "AXPress" on its close button.
    port::AxError performAction(port::AxElement element, std::string_view action) override;

    std::optional<std::int32_t> pid(port::AxElement element) override;
    std::optional<std::int64_t> windowNumber(port::AxElement element) override;
    std::optional<WindowIdentity> identity(port::AxElement element) override;
    // WM_NORMAL_HINTS in outer-frame pixels, as the window cache last read them.
    std::optional<port::SizeHints> sizeHints(port::AxElement element) override;
    // The window's _NET_STARTUP_ID, as the window cache last read it.
    std::optional<std::string> startupId(port::AxElement element) override;
    // X11WindowCache::changeCount after a sync.
    std::optional<std::uint64_t> generation() override;
    // X11WindowCache::changeCount without a sync: no request.
    std::optional<std::uint64_t> receivedGeneration() override;

private:
    port::AxError readWindow(const X11Window& window, std::string_view name, port::AxValue& out);
    port::AxError readApplication(std::int32_t pid, std::string_view name, port::AxValue& out);
    port::AxError writeWindow(const X11Window& window, std::string_view name, const port::AxValue& value);
    // Asks the manager for the frame's position, size or both in one request.
    port::AxError moveResize(const X11Window& window, std::optional<port::Point> position,
                             std::optional<port::Size> size);
    // Clears both maximized states and waits (bounded) until the manager has; the window as
    // it is then, nullopt when it vanished.
    std::optional<X11Window> unmaximize(const X11Window& window);
    // Whether the window stands over another client of the manager (WM_TRANSIENT_FOR): a
    // dialog of that window, not a main window of its own.
    bool hasParent(const X11Window& window);
    // The pid's client windows, front to back.
    std::vector<std::shared_ptr<const X11Window>> windowsOf(std::int32_t pid);

    X11Connection& connection_;
};

}  // namespace qb::x11
