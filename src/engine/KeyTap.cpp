// The key tap's decisions. The leader's deadline runs on the monotonic clock, so a change of
// the wall clock can neither keep the leader armed nor cut its window short. Where the port
// tells when each key went down, the window runs between the two presses themselves: a main
// loop busy for a moment (as at start-up) between handling the leader and its chord key
// must not let a chord typed in time expire.
#include "engine/KeyTap.h"

#include <algorithm>
#include <string_view>

#include "core/base/Decimal.h"
#include "core/hotkey/MacKeyCodes.h"
#include "core/tile/TileKeys.h"
#include "engine/HotkeyNotice.h"

namespace qb {

namespace {

// ctrl, opt or cmd held: the key is a chord of some other program, never ours to take.
constexpr std::uint64_t foreignChordMask = port::tapFlagControl | port::tapFlagOption | port::tapFlagCommand;


// The keypad's Enter and the character it types.
constexpr std::uint32_t keypadEnterKeyCode = 76;
constexpr std::string_view keypadEnterCharacter = "\x03";

// Every key code an arrange-layer binding answers to, whatever its Shift state: its own key,
// and the keypad's Enter for a binding that takes the character Enter types.
const std::vector<std::uint32_t>& bareKeyCodes() {
    static const std::vector<std::uint32_t> codes = [] {
        std::vector<std::uint32_t> out;
        for (const TileKeyBinding& binding : TileKeys::bindings()) {
            if (auto code = MacKeyCodes::code(binding.key)) out.push_back(*code);
            const auto& typed = binding.characters;
            if (std::find(typed.begin(), typed.end(), keypadEnterCharacter) != typed.end()) {
                out.push_back(keypadEnterKeyCode);
            }
        }
        std::sort(out.begin(), out.end());
        out.erase(std::unique(out.begin(), out.end()), out.end());
        return out;
    }();
    return codes;
}

constexpr double interestGrace = 0.01;

bool isDisabledNotice(port::TapEventType type) {
    return type == port::TapEventType::disabledByTimeout || type == port::TapEventType::disabledByUserInput;
}

}  // namespace

KeyTap::KeyTap(port::Ports ports, ActionSink sink)
    : ports_(ports), sink_(std::move(sink)), self_(std::make_shared<KeyTap*>(this)) {}

KeyTap::~KeyTap() {
    if (expiryRefresh_) expiryRefresh_->cancel();
    if (tap_) tap_->enable(false);
}

bool KeyTap::start() {
    if (running_) return true;
    if (!ports_.keyTap.canListen()) return false;
    std::weak_ptr<KeyTap*> weak = self_;
    auto tap = ports_.keyTap.createTap([weak](port::TapEventType type, const port::TapEvent& event) {
        auto self = weak.lock();
        return self && (*self)->consume(type, event);
    });
    if (!tap) return false;
    tap_ = std::move(tap);
    {
        std::lock_guard guard(lock_);
        interest_ = currentInterest(ports_.clock.now());
    }
    tap_->setInterest(interest_);
    tap_->enable(true);
    running_ = true;
    return true;
}

void KeyTap::update(bool arrangeLayer, std::optional<std::uint32_t> leaderKeyCode,
                    const std::vector<LeaderToken>& leaderTokens) {
    {
        std::lock_guard guard(lock_);
        arrangeLayer_ = arrangeLayer;
        leaderKeyCode_ = leaderKeyCode;
        leaderTokens_.clear();
        for (const LeaderToken& entry : leaderTokens) leaderTokens_[entry.keyCode] = entry.token;
        if (!leaderKeyCode_) {
            leaderArmedUntil_ = 0;
            leaderPressedAt_.reset();
        }
    }
    refreshInterest();
}

bool KeyTap::consume(port::TapEventType type, const port::TapEvent& event) {
    if (isDisabledNotice(type)) {
        hotkeyNotice(ports_.log, "event tap disabled type=" + decimalText(static_cast<std::uint32_t>(type)) +
                                     "; re-enabling");
        if (tap_) tap_->enable(true);
        return false;
    }

    Decision decision;
    {
        std::lock_guard guard(lock_);
        decision = nextDecision(type, event);
    }
    if (event.observedOnly) {
        // The key has reached the focused program already: acting on it too would do both.
        decision.swallow = false;
        decision.action.reset();
    }

    std::weak_ptr<KeyTap*> weak = self_;
    if (decision.armed) {
        // Widen at once: the chord key may be the very next event.
        refreshInterest();
        watchLeaderExpiry();
    } else if (decision.disarmed) {
        // Narrow only after this event is settled: it came in under the armed interest.
        ports_.mainLoop.post([weak] {
            if (auto self = weak.lock()) (*self)->refreshInterest();
        });
    }
    if (decision.action) {
        ports_.mainLoop.post([weak, action = *decision.action] {
            auto self = weak.lock();
            if (self && (*self)->sink_) (*self)->sink_(action);
        });
    }
    return decision.swallow;
}

KeyTap::Decision KeyTap::nextDecision(port::TapEventType type, const port::TapEvent& event) {
    const double now = ports_.clock.now();
    const bool keyDown = type == port::TapEventType::keyDown;

    if (leaderKeyCode_ && *leaderKeyCode_ == event.keyCode) {
        // A modifier used as leader reports its press and its release as flag changes: both
        // re-arm, so the window runs from the last of them.
        if (!keyDown && type != port::TapEventType::flagsChanged) return {};
        leaderArmedUntil_ = now + leaderWindow;
        leaderPressedAt_ = event.time;
        return {.swallow = true, .action = std::nullopt, .armed = true, .disarmed = false};
    }
    if (!keyDown) return {};

    const bool foreignChord = (event.flags & foreignChordMask) != 0;
    const bool armed = leaderArmedUntil_ != 0 && (leaderPressedAt_ && event.time
                                                      ? *event.time - *leaderPressedAt_ <= leaderWindow
                                                      : now <= leaderArmedUntil_);
    if (armed) {
        // The key after the leader is spent on the leader either way, never read as a bare key.
        leaderArmedUntil_ = 0;
        leaderPressedAt_.reset();
        Decision decision{.swallow = false, .action = std::nullopt, .armed = false, .disarmed = true};
        auto found = leaderTokens_.find(event.keyCode);
        if (found == leaderTokens_.end() || foreignChord) return decision;
        decision.swallow = true;
        decision.action = TapAction::fromToken(found->second);
        return decision;
    }

    if (foreignChord || !arrangeLayer_) return {};
    const bool shift = (event.flags & port::tapFlagShift) != 0;
    auto action = TileKeys::action(event.keyCode, event.characters, shift);
    if (!action) return {};
    return {.swallow = true, .action = TapAction::tile(*action), .armed = false, .disarmed = false};
}

port::TapInterest KeyTap::currentInterest(double now) const {
    port::TapInterest interest;
    interest.leaderKeyCode = leaderKeyCode_;
    interest.leaderArmed = leaderKeyCode_ && leaderArmedUntil_ != 0 && now <= leaderArmedUntil_;
    for (const auto& [code, token] : leaderTokens_) interest.leaderChordKeyCodes.push_back(code);
    if (arrangeLayer_) interest.bareKeyCodes = bareKeyCodes();
    return interest;
}

port::TapInterest KeyTap::interest() const { return interest_; }

void KeyTap::refreshInterest() {
    port::TapInterest next;
    {
        std::lock_guard guard(lock_);
        next = currentInterest(ports_.clock.now());
    }
    if (!tap_ || next == interest_) return;
    interest_ = next;
    tap_->setInterest(interest_);
}

void KeyTap::watchLeaderExpiry() {
    if (expiryRefresh_) expiryRefresh_->cancel();
    std::weak_ptr<KeyTap*> weak = self_;
    // Narrowed a little after the deadline, never before it: a key grabbed needlessly is
    // only passed on, while a chord key not grabbed in time would be lost to the leader.
    expiryRefresh_ = ports_.mainLoop.postAfter(leaderWindow + interestGrace, [weak] {
        if (auto self = weak.lock()) (*self)->refreshInterest();
    });
}

}  // namespace qb
