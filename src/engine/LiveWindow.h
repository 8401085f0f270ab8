// One window of another application as the tiling engine sees it: who owns it, where it is,
// and the element every later read or write of it goes through.
#pragma once

#include <cstdint>
#include <string>

#include "core/tile/Frame.h"
#include "platform/ports/AxValue.h"

namespace qb {

struct LiveWindow {
    // "cg:" and the decimal window-server number for a listed window; "focus" for the
    // focused window. Stable across listings while the window stays open.
    std::string id;
    std::int32_t pid = 0;
    std::string bundleIdentifier;  // "" when the application has none
    std::string title;             // "" when unreadable
    Frame frame;                   // top-left space
    port::AxElement element;

    friend bool operator==(const LiveWindow&, const LiveWindow&) = default;
};

}  // namespace qb
