// The displays of the simulated desktop.
#pragma once

#include "platform/ports/ScreenPort.h"
#include "platform/sim/SimModel.h"

namespace qb::sim {

// mainScreen(): the model's main screen while it is attached, else the first screen.
// flipHeight(): the model's override, else the height of the screen at origin 0,0, else the
// largest top edge of all screens, else 0.
class SimScreens : public port::ScreenPort {
public:
    explicit SimScreens(SimModel& model) : model_(model) {}

    std::vector<port::ScreenInfo> screens() override { return model_.screens; }
    std::optional<port::ScreenId> mainScreen() override;
    double flipHeight() override;

private:
    SimModel& model_;
};

}  // namespace qb::sim
