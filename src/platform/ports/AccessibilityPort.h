// Window access: attribute reads, writes and actions on other applications' elements, by
// attribute name. Thread-safe: the motion workers write while the main thread reads.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/appid/WindowIdentity.h"
#include "platform/ports/AxNames.h"
#include "platform/ports/AxValue.h"

namespace qb::port {

// What a window tells the window manager of the sizes it may take, in outer-frame units as
// "AXSize" reads them: the manager keeps it within them whatever is asked.
struct SizeHints {
    std::optional<Size> minimum;
    std::optional<Size> maximum;
    Size increment{1, 1};  // it is resized in steps of this much (a terminal's character cell)
    friend bool operator==(const SizeHints&, const SizeHints&) = default;
};

class AccessibilityPort {
public:
    virtual ~AccessibilityPort() = default;

    // The window-access permission; never prompts.
    virtual bool isProcessTrusted() = 0;
    // The session is a Wayland one, where window access is off whatever runs: the user has to
    // log in to an X11 session instead.
    virtual bool waylandSession() { return false; }

    virtual AxElement systemWide() = 0;
    virtual AxElement application(std::int32_t pid) = 0;

    // On success `out` holds the value; on any error it is left as monostate.
    virtual AxError copyAttribute(AxElement element, std::string_view name, AxValue& out) = 0;
    virtual AxError setAttribute(AxElement element, std::string_view name, const AxValue& value) = 0;
    virtual AxError performAction(AxElement element, std::string_view action) = 0;

    // A window's position and size together. By default two writes, "AXSize" first when
    // `sizeFirst`, else "AXPosition" first, the second made even when the first failed; the
    // first error is returned. A backend that can move and resize in one step does so.
    virtual AxError setFrame(AxElement window, Point position, Size size, bool sizeFirst) {
        const AxError first = sizeFirst ? setAttribute(window, ax::size, size) : setAttribute(window, ax::position, position);
        const AxError second = sizeFirst ? setAttribute(window, ax::position, position) : setAttribute(window, ax::size, size);
        return first != AxError::success ? first : second;
    }

    // The owning process of an element; nullopt when it cannot tell (system-wide, gone).
    virtual std::optional<std::int32_t> pid(AxElement element) = 0;

    // The window-server number of a window element, when the backend knows it.
    virtual std::optional<std::int64_t> windowNumber(AxElement) { return std::nullopt; }

    // What a window element tells of its app, when the backend knows the window; nullopt
    // otherwise (the app's identity then stands for all its windows).
    virtual std::optional<WindowIdentity> identity(AxElement) { return std::nullopt; }

    // A window's size hints; nullopt when the backend does not know them or the window is gone.
    virtual std::optional<SizeHints> sizeHints(AxElement) { return std::nullopt; }

    // The startup-notification id a window carries: the one the program that asked for it was
    // started with (ProgramPort::spawnWithStartupId), also when another process shows the
    // window, as a terminal that is a server does; nullopt when it carries none.
    virtual std::optional<std::string> startupId(AxElement) { return std::nullopt; }

    // A number that stays the same for as long as nothing the window listing reads (windows,
    // their properties and frames, the stacking order) may have changed, once every change
    // made before the call has been taken in; nullopt when the backend cannot tell, and
    // every listing then reads afresh.
    virtual std::optional<std::uint64_t> generation() { return std::nullopt; }

    // generation() as far as the changes already received tell, without waiting on the window
    // system: a change it is making right now shows in a later call. For a poll that looks
    // again anyway, which then costs nothing while nothing changes.
    virtual std::optional<std::uint64_t> receivedGeneration() { return generation(); }
};

}  // namespace qb::port
