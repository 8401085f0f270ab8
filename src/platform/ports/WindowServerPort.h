// The window server's list of windows, front to back, as rows of optional fields.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/ports/Geometry.h"

namespace qb::port {

// A missing field is a field the server did not report; callers decide what that means.
struct WindowRow {
    std::optional<std::int64_t> layer;
    std::optional<std::int64_t> number;
    std::optional<std::int32_t> ownerPid;
    std::optional<Rect> bounds;  // top-left space
    std::optional<std::string> ownerName;
    std::optional<bool> onScreen;
    friend bool operator==(const WindowRow&, const WindowRow&) = default;
};

class WindowServerPort {
public:
    virtual ~WindowServerPort() = default;

    // Rows front to back; nullopt when the server gave no answer. `onScreenOnly` drops
    // minimised and hidden windows, `excludeDesktop` drops desktop elements.
    virtual std::optional<std::vector<WindowRow>> windowList(bool onScreenOnly, bool excludeDesktop) = 0;
};

}  // namespace qb::port
