// The doctor's findings about a decoded configuration alone, without the running app.
#pragma once

#include <vector>

#include "core/cli/DoctorCheck.h"
#include "core/config/QuillbayConfig.h"

namespace qb {

// In this order: "config" pass; a "hotkey" fail for every hotkey conflict and for every
// arrange-layer override that does not parse; per web app (named by its slug) a fail for a bad
// address, an unknown tile and an unreadable hotkey; a "leader" warning when a leader chord is
// bound without a usable leader_key; an "agent" warning when the agent hotkey is on without a
// command. Never throws.
std::vector<DoctorCheck> configDoctor(const QuillbayConfig& config);

}  // namespace qb
