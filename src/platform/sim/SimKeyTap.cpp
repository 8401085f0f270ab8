// Simulated key tap. Tap state is shared with the EventTap handed out, so the engine may
// destroy its tap at any time and the test side simply stops seeing it.
#include "platform/sim/SimKeyTap.h"

#include <algorithm>

namespace qb::sim {

// Feeds typed keys to the callbacks of the taps handed out and reports whether one swallowed the
// event. The callback, enabled flag and interest of a tap sit in a State that its handle owns,
// while the registry holds weak pointers, so a destroyed handle drops out by itself. A new tap
// receives nothing until it is enabled.
struct SimKeyTap::State {
    port::TapCallback callback;
    bool enabled = false;
    port::TapInterest interest;
};

namespace {

class SimEventTap : public port::EventTap {
public:
    explicit SimEventTap(std::shared_ptr<SimKeyTap::State> state) : state_(std::move(state)) {}
    void enable(bool on) override { state_->enabled = on; }
    bool isEnabled() const override { return state_->enabled; }
    void setInterest(const port::TapInterest& interest) override { state_->interest = interest; }

private:
    std::shared_ptr<SimKeyTap::State> state_;
};

bool contains(const std::vector<std::uint32_t>& codes, std::uint32_t code) {
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

bool interested(const port::TapInterest& interest, std::uint32_t code) {
    // Chord keys count only while the leader is armed; the leader key and the bare keys count
    // either way.
    return interest.leaderKeyCode == code || (interest.leaderArmed && contains(interest.leaderChordKeyCodes, code)) ||
           contains(interest.bareKeyCodes, code);
}

}  // namespace

std::unique_ptr<port::EventTap> SimKeyTap::createTap(port::TapCallback callback) {
    if (!model_.inputMonitoring || refuseCreation_) return nullptr;
    auto state = std::make_shared<State>();
    state->callback = std::move(callback);
    // The weak entry is taken before state moves into the tap, which then holds the lasting strong
    // reference. Entries of destroyed taps stay in the list and fail to lock.
    taps_.push_back(state);
    ++created_;
    return std::make_unique<SimEventTap>(std::move(state));
}

bool SimKeyTap::keyDown(std::uint32_t keyCode, std::uint64_t flags, std::string characters,
                        std::optional<double> time) {
    return send(port::TapEventType::keyDown, {keyCode, flags, std::move(characters), false, time});
}

bool SimKeyTap::flagsChanged(std::uint32_t keyCode, std::uint64_t flags, std::optional<double> time) {
    return send(port::TapEventType::flagsChanged, {keyCode, flags, "", false, time});
}

bool SimKeyTap::send(port::TapEventType type, const port::TapEvent& event) {
    // Copies: a callback may create or destroy taps while it runs.
    auto taps = taps_;
    for (auto& weak : taps) {
        // The strong reference held here keeps the running callback alive even if it destroys its
        // own tap. A tap that an earlier callback destroyed or disabled during this same event is
        // skipped.
        auto state = weak.lock();
        if (!state || !state->enabled || !state->callback) continue;
        // A key outside the interest is one a grabbing backend only observes.
        port::TapEvent seen = event;
        seen.observedOnly = enforceInterest_ && !interested(state->interest, event.keyCode);
        bool swallow = state->callback(type, seen);
        // The answer is dropped only after the call, so the callback still sees the key, and later
        // taps are asked too.
        if (seen.observedOnly) swallow = false;
        if (swallow) return true;
    }
    return false;
}

void SimKeyTap::disable(port::TapEventType reason) {
    auto taps = taps_;
    for (auto& weak : taps) {
        auto state = weak.lock();
        if (!state || !state->enabled) continue;
        // Switched off before the notice, so a callback that enables its tap again from inside it
        // is not overruled afterwards.
        state->enabled = false;
        if (state->callback) state->callback(reason, {});
    }
}

bool SimKeyTap::hasLiveTap() const {
    return std::any_of(taps_.begin(), taps_.end(), [](const auto& weak) { return !weak.expired(); });
}

bool SimKeyTap::enabled() const {
    return std::any_of(taps_.begin(), taps_.end(), [](const auto& weak) {
        auto state = weak.lock();
        return state && state->enabled;
    });
}

std::optional<port::TapInterest> SimKeyTap::interest() const {
    for (const auto& weak : taps_) {
        // A disabled tap counts here as well, as long as its handle exists.
        if (auto state = weak.lock()) return state->interest;
    }
    return std::nullopt;
}

}  // namespace qb::sim
