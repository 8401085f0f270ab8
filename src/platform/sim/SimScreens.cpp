// Screen answers of the simulated desktop.
#include "platform/sim/SimScreens.h"

#include <algorithm>

namespace qb::sim {

// Works out the main screen and the flip height from the model on each call, so edits to the model
// show at once.
std::optional<port::ScreenId> SimScreens::mainScreen() {
    if (model_.screens.empty()) return std::nullopt;
    if (model_.mainScreen) {
        for (const auto& screen : model_.screens) {
            if (screen.id == *model_.mainScreen) return screen.id;
        }
    }
    return model_.screens.front().id;
}

double SimScreens::flipHeight() {
    if (model_.flipHeight) return *model_.flipHeight;
    for (const auto& screen : model_.screens) {
        if (screen.frame.x == 0 && screen.frame.y == 0) return screen.frame.height;
    }
    // Starting from 0 keeps the result from going negative; top edges of 900 and 1080 give 1080.
    double top = 0;
    for (const auto& screen : model_.screens) top = std::max(top, screen.frame.maxY());
    return top;
}

}  // namespace qb::sim
