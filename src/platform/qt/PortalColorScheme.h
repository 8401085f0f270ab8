// The colour scheme the freedesktop settings portal (org.freedesktop.portal.Settings) names for
// the desktop: org.freedesktop.appearance's color-scheme, 0 (no preference), 1 (dark) or
// 2 (light). Asked over the session bus, blocking until the deadline at most: any thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

namespace qb::qt::PortalColorScheme {

// Nothing without a session bus, without a portal that answers before `deadline`, or with an
// answer that is no number.
std::optional<std::uint32_t> read(std::chrono::steady_clock::time_point deadline);

}  // namespace qb::qt::PortalColorScheme
