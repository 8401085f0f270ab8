// The keyboard event tap: sees key-downs and modifier changes before the focused
// application and may swallow them. Key-ups are never tapped.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qb::port {

// Values are the event types the engine writes in its log lines.
enum class TapEventType : std::uint32_t {
    keyDown = 10,
    flagsChanged = 12,
    disabledByTimeout = 0xFFFFFFFEu,
    disabledByUserInput = 0xFFFFFFFFu,
};

// Modifier flags of a tap event.
inline constexpr std::uint64_t tapFlagShift = 0x20000;
inline constexpr std::uint64_t tapFlagControl = 0x40000;
inline constexpr std::uint64_t tapFlagOption = 0x80000;
inline constexpr std::uint64_t tapFlagCommand = 0x100000;

struct TapEvent {
    std::uint32_t keyCode = 0;  // the engine's virtual key code
    std::uint64_t flags = 0;
    std::string characters;     // the text the key types, UTF-8; "" when none
    // The event already reached the focused program (a backend with passive grabs saw a key it
    // had not grabbed): swallowing it is impossible, so nothing may act on it.
    bool observedOnly = false;
    // When the key went down or up, in seconds on the clock of the events' source: only the
    // time between two events counts. None: the tap goes by when it handles the event.
    std::optional<double> time;
    friend bool operator==(const TapEvent&, const TapEvent&) = default;
};

// Which keys the tap may swallow right now. Backends that must grab keys ahead of time
// (X11) grab exactly these; others may ignore it.
struct TapInterest {
    std::optional<std::uint32_t> leaderKeyCode;
    bool leaderArmed = false;
    std::vector<std::uint32_t> leaderChordKeyCodes;  // swallowable while armed
    std::vector<std::uint32_t> bareKeyCodes;         // swallowable without ctrl/opt/cmd
    friend bool operator==(const TapInterest&, const TapInterest&) = default;
};

class EventTap {
public:
    virtual ~EventTap() = default;
    virtual void enable(bool on) = 0;
    virtual bool isEnabled() const = 0;
    virtual void setInterest(const TapInterest& interest) = 0;
};

// Runs on the main thread; returns true to swallow the event. The two disabled types are
// notices: their result is ignored and the tap stays disabled until enabled again.
using TapCallback = std::function<bool(TapEventType, const TapEvent&)>;

class KeyTapPort {
public:
    virtual ~KeyTapPort() = default;

    // The input-monitoring check; never prompts.
    virtual bool canListen() = 0;

    // A tap, created disabled; nullptr when it cannot be made (no permission).
    virtual std::unique_ptr<EventTap> createTap(TapCallback callback) = 0;
};

}  // namespace qb::port
