// The simulated keyboard event tap: the test types keys, the engine's callback decides, and
// the test learns whether the key was swallowed.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ports/KeyTapPort.h"
#include "platform/sim/SimModel.h"

namespace qb::sim {

class SimKeyTap : public port::KeyTapPort {
public:
    explicit SimKeyTap(SimModel& model) : model_(model) {}

    // The model's inputMonitoring flag.
    bool canListen() override { return model_.inputMonitoring; }
    // nullptr without input monitoring or while creation is refused; taps start disabled.
    std::unique_ptr<port::EventTap> createTap(port::TapCallback callback) override;

    // Test side. Each returns whether the event was swallowed: false when no tap is live and
    // enabled. With several taps, they are asked in creation order until one swallows. `time`
    // is the event's own time (TapEvent::time).
    bool keyDown(std::uint32_t keyCode, std::uint64_t flags = 0, std::string characters = "",
                 std::optional<double> time = std::nullopt);
    bool flagsChanged(std::uint32_t keyCode, std::uint64_t flags, std::optional<double> time = std::nullopt);
    // The system turns the tap off and tells the callback with a disabled notice.
    void disable(port::TapEventType reason);

    void setRefuseCreation(bool refuse) { refuseCreation_ = refuse; }
    // When on, a key outside the tap's interest reaches the callback as observed only and
    // passes whatever it answers (what a backend with passive grabs does), so a stale
    // interest shows up in tests.
    void setEnforceInterest(bool enforce) { enforceInterest_ = enforce; }

    std::size_t tapsCreated() const { return created_; }
    bool hasLiveTap() const;
    bool enabled() const;
    // The interest of the first live tap.
    std::optional<port::TapInterest> interest() const;

    struct State;

private:
    bool send(port::TapEventType type, const port::TapEvent& event);

    SimModel& model_;
    std::vector<std::weak_ptr<State>> taps_;
    std::size_t created_ = 0;
    bool refuseCreation_ = false;
    bool enforceInterest_ = false;
};

}  // namespace qb::sim
