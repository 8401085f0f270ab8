// No permission pane exists on this desktop; see the header.
#include "app/SystemSettingsWindowFinder.h"

namespace qb::SystemSettingsWindowFinder {

SettingsPresence presence() { return SettingsPresence::absent; }

std::optional<Frame> frame() { return std::nullopt; }

}  // namespace qb::SystemSettingsWindowFinder
