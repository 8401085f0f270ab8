// The desktop's keybinding settings for tests: accelerators set by the test, and a count of the
// reads, so a test sees when the app looked.
#pragma once

#include <string>
#include <vector>

#include "platform/ports/KeybindingSettingsPort.h"

namespace qb::sim {

class SimKeybindingSettings : public port::KeybindingSettingsPort {
public:
    std::vector<std::string> boundAccelerators() override {
        ++reads_;
        return bound;
    }

    int reads() const { return reads_; }

    std::vector<std::string> bound;

private:
    int reads_ = 0;
};

}  // namespace qb::sim
