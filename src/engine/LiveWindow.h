// One window of another application as the tiling engine sees it: who owns it, where it is,
// and the element every later read or write of it goes through.
#pragma once

#include <cstdint>
#include <string>

#include "core/appid/WindowIdentity.h"
#include "core/tile/Frame.h"
#include "platform/ports/AxValue.h"

namespace qb {

struct LiveWindow {
    // "cg:" and the decimal window-server number for a listed window; "focus" for the
    // focused window. Stable across listings while the window stays open.
    std::string id;
    std::int32_t pid = 0;
    std::string bundleIdentifier;  // the window's app id; "" when it has none
    std::string title;             // "" when unreadable
    Frame frame;                   // top-left space
    port::AxElement element;
    WindowIdentity identity;  // what the window (else its application) tells of its app

    friend bool operator==(const LiveWindow&, const LiveWindow&) = default;
};

}  // namespace qb
