// Global hot keys: makes the registrations match the chords in force, pairs each press with
// its release and fires the chord's action on key-up (or from a watchdog when the key-up is
// lost), and feeds the leader chords and the arrange-layer flag to the key tap it owns.
// Everything here runs on the main thread. The app keeps one centre for its lifetime and
// reaches it through its own accessor; tests make their own.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/hotkey/HotkeyChord.h"
#include "core/hotkey/HotkeyKey.h"
#include "core/query/ChordLatch.h"
#include "engine/KeyTap.h"
#include "engine/TapAction.h"
#include "platform/ports/HotKeyPort.h"
#include "platform/ports/Ports.h"
#include "platform/ports/Task.h"

namespace qb {

class HotkeyCenter {
public:
    // Seconds after a press at which a missing key-up is given up on.
    static constexpr double releaseWatchdog = 0.75;

    // One chord in force and the token it fires: a tile token ("tile:fill"), a built-in token
    // or an app's bundle identifier.
    struct Binding {
        std::string token;
        HotkeyChord chord;
        friend bool operator==(const Binding&, const Binding&) = default;
    };

    using ActionHandler = std::function<void(const TapAction&)>;

    explicit HotkeyCenter(port::Ports ports);
    ~HotkeyCenter();
    HotkeyCenter(const HotkeyCenter&) = delete;
    HotkeyCenter& operator=(const HotkeyCenter&) = delete;

    // Where every fired action goes, from hot keys and from the tap; unset fires nothing.
    void setOnAction(ActionHandler handler) { onAction_ = std::move(handler); }

    // The owned key tap; callers read tap().running().
    KeyTap& tap() { return tap_; }
    const KeyTap& tap() const { return tap_; }

    // Installs the hot-key handler unless installed; a failed install is logged and retried
    // by the next call.
    void installHandler();

    // Makes the registrations match `permanent` (in the order of the chords in force), hands
    // leader chords and the arrange-layer flag to the tap, and does nothing further when
    // nothing changed since the last apply that fully succeeded. `leaderKey` is the configured
    // leader key, if any. Never throws; failures are logged and retried by the next apply.
    void apply(const std::vector<Binding>& permanent, bool arrangeLayer, const std::optional<HotkeyKey>& leaderKey);

    // The chords of the last apply that another program holds: their registration was refused
    // as taken. In the order apply was given them; empty after an apply that fully succeeded.
    const std::vector<Binding>& held() const { return held_; }
    // Those of held() that another Quillbay on this display holds.
    const std::vector<Binding>& heldByQuillbay() const { return heldByQuillbay_; }

private:
    struct Chord {
        std::string token;
        std::uint32_t keyCode = 0;
        std::uint32_t modifiers = 0;
        port::HotKeyRef ref;
    };

    // The port's status; on success the chord is in chords_.
    int registerChord(const std::string& token, std::uint32_t keyCode, std::uint32_t modifiers);
    void note(std::uint32_t id, bool released);
    void watchRelease(std::uint32_t id);
    void cancelWatch(std::uint32_t id);
    void releaseMissed(std::uint32_t id);
    // Drops the tokens of the presses the latch no longer holds.
    void forgetReleased();
    void fire(std::uint32_t id, const std::optional<std::string>& token);
    void rearm(std::uint32_t id);
    std::optional<std::string> tokenOf(std::uint32_t id) const;
    std::uint32_t takeID();
    void deliver(const TapAction& action);

    port::Ports ports_;
    ActionHandler onAction_;
    std::map<std::uint32_t, Chord> chords_;
    std::map<std::uint32_t, std::string> retired_;  // the tokens of the chords the last apply replaced
    std::map<std::uint32_t, std::string> pressed_;  // the token each id held now was pressed for
    std::vector<Binding> held_;
    std::vector<Binding> heldByQuillbay_;
    std::uint32_t nextID_ = 1;
    bool handlerInstalled_ = false;
    std::string appliedFingerprint_;
    ChordLatch latch_;
    std::map<std::uint32_t, std::shared_ptr<port::Cancellable>> releaseWatch_;
    std::optional<std::uint32_t> leaderKeyCode_;
    // Callbacks and queued tasks hold this weakly: the port keeps its handler after we are gone.
    std::shared_ptr<HotkeyCenter*> self_;
    KeyTap tap_;
};

}  // namespace qb
