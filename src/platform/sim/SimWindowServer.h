// The window list of the simulated desktop: the stacking order read as rows, front to back.
#pragma once

#include "platform/ports/WindowServerPort.h"
#include "platform/sim/ManualClock.h"
#include "platform/sim/SimModel.h"

namespace qb::sim {

// A model window gives the row {layer 0, number, owner pid, bounds = serverBounds or frame,
// owner name, onScreen = not minimised and its application not hidden}; windows of
// terminated applications and closed windows give none; free rows are returned as they
// are. `excludeDesktop` drops rows of negative layer. nullopt while windowListAvailable is off.
class SimWindowServer : public port::WindowServerPort {
public:
    SimWindowServer(SimModel& model, ManualClock& clock) : model_(model), clock_(clock) {}

    std::optional<std::vector<port::WindowRow>> windowList(bool onScreenOnly, bool excludeDesktop) override;

private:
    SimModel& model_;
    ManualClock& clock_;
};

}  // namespace qb::sim
