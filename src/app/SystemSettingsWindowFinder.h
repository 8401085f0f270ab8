// Finds the desktop's settings window that holds the app's permission switches. Linux desktops
// have no such window for window access or input monitoring (the permissions follow from the
// X server), so it is never on screen.
#pragma once

#include <optional>

#include "core/setup/SetupSettingsSession.h"
#include "core/tile/Frame.h"

namespace qb::SystemSettingsWindowFinder {

// Always SettingsPresence::absent.
SettingsPresence presence();

// The settings window's frame in the bottom-left space of screens; always none.
std::optional<Frame> frame();

}  // namespace qb::SystemSettingsWindowFinder
