// The desktop's keybinding settings for tests: what a reading finds, set by the test, and a
// count of the readings, so a test sees when the app looked.
#pragma once

#include <string>
#include <vector>

#include "platform/ports/KeybindingSettingsPort.h"

namespace qb::sim {

class SimKeybindingSettings : public port::KeybindingSettingsPort {
public:
    port::KeybindingReading read(const std::function<void(const std::string&)>&) override {
        ++reads_;
        return {bound, unanswered};
    }

    int reads() const { return reads_; }

    // What each reading finds: the accelerators, and the programs that did not answer.
    std::vector<std::string> bound;
    std::vector<std::string> unanswered;

private:
    int reads_ = 0;
};

}  // namespace qb::sim
