// The keyboard event tap: the leader key with its chords, and the bare keys of the arrange
// layer. It swallows the keys it acts on, lets every other event through, and hands its
// actions to the main loop; it never logs which keys were typed.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/TapAction.h"
#include "platform/ports/KeyTapPort.h"
#include "platform/ports/Ports.h"

namespace qb {

class KeyTap {
public:
    // Seconds the leader stays armed after its last press.
    static constexpr double leaderWindow = 0.8;

    // A leader chord as the tap knows it: by its key's code alone.
    struct LeaderToken {
        std::string token;
        std::uint32_t keyCode = 0;
        friend bool operator==(const LeaderToken&, const LeaderToken&) = default;
    };

    using ActionSink = std::function<void(const TapAction&)>;

    // `sink` receives every action on a later turn of the main loop, never inside the tap's
    // callback. The tap is not made until start().
    KeyTap(port::Ports ports, ActionSink sink);
    ~KeyTap();
    KeyTap(const KeyTap&) = delete;
    KeyTap& operator=(const KeyTap&) = delete;

    // Makes and enables the tap when input monitoring is granted; true while the tap runs.
    // A running tap is kept for the tap's lifetime; a failed start may be retried.
    bool start();
    bool running() const { return running_; }

    // Sets the arrange-layer flag, the leader key and the leader chords (a later entry wins
    // a key code). Without a leader key the leader is disarmed.
    void update(bool arrangeLayer, std::optional<std::uint32_t> leaderKeyCode,
                const std::vector<LeaderToken>& leaderTokens);

    // The tap's decision on one event: true to swallow it. Schedules the action it fires; an
    // event the port only observed is never swallowed and fires nothing. The two disabled
    // notices re-enable the tap and return false.
    bool consume(port::TapEventType type, const port::TapEvent& event);

    // The keys the tap may swallow now, as last handed to the port.
    port::TapInterest interest() const;

private:
    struct Decision {
        bool swallow = false;
        std::optional<TapAction> action;
        bool armed = false;     // this event armed the leader
        bool disarmed = false;  // this event used up an armed leader
    };

    Decision nextDecision(port::TapEventType type, const port::TapEvent& event);
    port::TapInterest currentInterest(double now) const;
    void refreshInterest();
    void watchLeaderExpiry();

    port::Ports ports_;
    ActionSink sink_;
    // Tasks posted to the main loop hold this weakly, so none runs after the tap is gone.
    std::shared_ptr<KeyTap*> self_;

    // Guards the five fields below: each decision is atomic with respect to update().
    mutable std::mutex lock_;
    bool arrangeLayer_ = false;
    std::optional<std::uint32_t> leaderKeyCode_;
    double leaderArmedUntil_ = 0;  // monotonic seconds; 0 = disarmed
    // The time of the event that armed the leader, when the port gives event times: the next
    // key counts by the time between the two presses, whenever we get to handle it.
    std::optional<double> leaderPressedAt_;
    std::map<std::uint32_t, std::string> leaderTokens_;

    std::unique_ptr<port::EventTap> tap_;
    bool running_ = false;
    port::TapInterest interest_;
    std::shared_ptr<port::Cancellable> expiryRefresh_;
};

}  // namespace qb
