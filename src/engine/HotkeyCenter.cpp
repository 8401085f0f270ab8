// The hot-key centre. Hot-key events hop to the main loop before they are noted, so a press
// and its release are handled in the order they came and never inside the port's callback.
#include "engine/HotkeyCenter.h"

#include <algorithm>
#include <set>
#include <string_view>

#include "core/base/Decimal.h"
#include "core/hotkey/MacKeyCodes.h"
#include "engine/HotkeyNotice.h"

namespace qb {

namespace {


std::string_view flag(bool value) { return value ? "true" : "false"; }

// Only ever compared with the previous one: the order of the chords plays no part, so a
// reordered list keeps its registrations.
std::string fingerprint(const std::vector<HotkeyCenter::Binding>& bindings, bool arrangeLayer,
                        std::optional<std::uint32_t> leader, bool tapRunning) {
    std::vector<std::string> pairs;
    pairs.reserve(bindings.size());
    for (const auto& binding : bindings) pairs.push_back(binding.token + "=" + binding.chord.canonical());
    std::sort(pairs.begin(), pairs.end());
    std::string out;
    for (const auto& pair : pairs) {
        if (!out.empty()) out += ",";
        out += pair;
    }
    out += "|";
    out += flag(arrangeLayer);
    out += "|leader=";
    if (leader) out += decimalText(*leader);
    out += "|tap=";
    out += flag(tapRunning);
    return out;
}

}  // namespace

HotkeyCenter::HotkeyCenter(port::Ports ports)
    : ports_(ports),
      self_(std::make_shared<HotkeyCenter*>(this)),
      tap_(ports, [weak = std::weak_ptr<HotkeyCenter*>(self_)](const TapAction& action) {
          if (auto self = weak.lock()) (*self)->deliver(action);
      }) {}

// The registrations belong to this centre: left in the port, they would make every chord of
// a later centre on the same desktop a refused duplicate.
HotkeyCenter::~HotkeyCenter() {
    for (auto& [id, item] : releaseWatch_) item->cancel();
    for (auto& [id, chord] : chords_) ports_.hotKeys.unregisterHotKey(chord.ref);
}

void HotkeyCenter::installHandler() {
    if (handlerInstalled_) return;
    std::weak_ptr<HotkeyCenter*> weak = self_;
    port::MainLoop& mainLoop = ports_.mainLoop;
    int status = ports_.hotKeys.installHandler([weak, &mainLoop](port::HotKeyEvent event) {
        if (weak.expired()) return;
        mainLoop.post([weak, event] {
            if (auto self = weak.lock()) (*self)->note(event.id, event.released);
        });
    });
    handlerInstalled_ = status == port::hotKeyOk;
    hotkeyNotice(ports_.log, "handler status=" + decimalText(status) + " retained=" + std::string(flag(handlerInstalled_)));
}

void HotkeyCenter::apply(const std::vector<Binding>& permanent, bool arrangeLayer,
                         const std::optional<HotkeyKey>& leaderKey) {
    installHandler();
    if (!tap_.running()) tap_.start();

    leaderKeyCode_ = leaderKey ? MacKeyCodes::code(*leaderKey) : std::nullopt;
    std::vector<KeyTap::LeaderToken> leaders;
    for (const auto& binding : permanent) {
        if (!binding.chord.isLeader()) continue;
        if (auto code = MacKeyCodes::code(binding.chord.key)) leaders.push_back({binding.token, *code});
    }

    const std::string print = fingerprint(permanent, arrangeLayer, leaderKeyCode_, tap_.running());
    if (print == appliedFingerprint_) {
        hotkeyNotice(ports_.log, "apply unchanged, " + decimalText(chords_.size()) + " chords still registered");
        return;
    }

    // A chord held now is let go later, under the id it was pressed with: its latch entry,
    // its watchdog and the token it was pressed for outlive the registrations, so the press
    // acts once. A key event already on its way names the registration it was made for: that
    // chord is still what the user pressed, so its token stays known until the next apply.
    retired_.clear();
    for (const auto& [id, chord] : chords_) {
        int status = ports_.hotKeys.unregisterHotKey(chord.ref);
        hotkeyNotice(ports_.log, "unregister token=" + chord.token + " status=" + decimalText(status));
        retired_[id] = chord.token;
    }
    chords_.clear();
    held_.clear();
    heldByQuillbay_.clear();

    std::set<std::string> seen;
    bool failed = false;
    for (const auto& binding : permanent) {
        if (binding.chord.isLeader()) continue;  // the tap carries these
        auto code = MacKeyCodes::code(binding.chord.key);
        if (!code) {
            hotkeyNotice(ports_.log,
                         "skip token=" + binding.token + " chord=" + binding.chord.canonical() + " unmapped key");
            continue;
        }
        const std::uint32_t mask = MacKeyCodes::carbonModifiers(binding.chord.modifiers);
        std::string keyText = decimalText(*code) + "-" + decimalText(mask);
        if (seen.contains(keyText)) {
            hotkeyNotice(ports_.log, "skip duplicate token=" + binding.token + " chord=" + binding.chord.canonical());
            continue;
        }
        // A refused chord leaves its keys free, so a later pair on the same keys is tried.
        const int status = registerChord(binding.token, *code, mask);
        if (status == port::hotKeyOk) {
            seen.insert(std::move(keyText));
        } else {
            failed = true;
            if (status == port::hotKeyExistsStatus || status == port::hotKeyHeldByQuillbayStatus) held_.push_back(binding);
            if (status == port::hotKeyHeldByQuillbayStatus) heldByQuillbay_.push_back(binding);
        }
    }

    // After a failure the old fingerprint stays, so the next apply tries everything again.
    if (!failed) appliedFingerprint_ = print;
    hotkeyNotice(ports_.log, "apply registered " + decimalText(chords_.size()) + " chords failed=" +
                                 std::string(flag(failed)) + " arrangeLayer=" + std::string(flag(arrangeLayer)) +
                                 " tap=" + std::string(flag(tap_.running())));
    tap_.update(arrangeLayer && tap_.running(), leaderKeyCode_, leaders);
}

int HotkeyCenter::registerChord(const std::string& token, std::uint32_t keyCode, std::uint32_t modifiers) {
    const std::uint32_t id = takeID();
    port::HotKeyRef ref;
    int status = ports_.hotKeys.registerHotKey(keyCode, modifiers, id, ref);
    hotkeyNotice(ports_.log, "register token=" + token + " key=" + decimalText(keyCode) + " modifiers=" +
                                 decimalText(modifiers) + " status=" + decimalText(status));
    if (status != port::hotKeyOk) return status;
    if (ref.value == 0) return port::hotKeyInvalidStatus;
    chords_[id] = {token, keyCode, modifiers, ref};
    return port::hotKeyOk;
}

std::uint32_t HotkeyCenter::takeID() {
    const std::uint32_t id = nextID_;
    // Wrapping takes four billion registrations; 0 stays unused so no id reads as "none".
    nextID_ = nextID_ == UINT32_MAX ? 1 : nextID_ + 1;
    return id;
}

std::optional<std::string> HotkeyCenter::tokenOf(std::uint32_t id) const {
    if (auto found = pressed_.find(id); found != pressed_.end()) return found->second;
    if (auto found = chords_.find(id); found != chords_.end()) return found->second.token;
    if (auto found = retired_.find(id); found != retired_.end()) return found->second;
    return std::nullopt;
}

void HotkeyCenter::note(std::uint32_t id, bool released) {
    const ChordDecision decision = latch_.receive(id, released ? ChordSignal::release : ChordSignal::press);
    const std::optional<std::string> token = tokenOf(id);
    if (decision == ChordDecision::hold && token) pressed_[id] = *token;
    forgetReleased();
    hotkeyNotice(ports_.log, std::string(released ? "release" : "press") + " id=" + decimalText(id) +
                                 " token=" + token.value_or("?") + " decision=" + std::string(rawValue(decision)));
    switch (decision) {
        case ChordDecision::hold:
            watchRelease(id);
            return;
        case ChordDecision::run:
            cancelWatch(id);
            fire(id, token);
            return;
        case ChordDecision::runAndRearm:
            cancelWatch(id);
            rearm(id);
            fire(id, token);
            return;
        case ChordDecision::ignore:
            return;
    }
}

void HotkeyCenter::watchRelease(std::uint32_t id) {
    cancelWatch(id);
    std::weak_ptr<HotkeyCenter*> weak = self_;
    releaseWatch_[id] = ports_.mainLoop.postAfter(releaseWatchdog, [weak, id] {
        if (auto self = weak.lock()) (*self)->releaseMissed(id);
    });
}

void HotkeyCenter::cancelWatch(std::uint32_t id) {
    auto found = releaseWatch_.find(id);
    if (found == releaseWatch_.end()) return;
    found->second->cancel();
    releaseWatch_.erase(found);
}

void HotkeyCenter::releaseMissed(std::uint32_t id) {
    releaseWatch_.erase(id);
    if (!latch_.releaseMissed(id)) return;
    // The token is taken first: the press happened, so it fires even when re-registering fails.
    const std::optional<std::string> token = tokenOf(id);
    forgetReleased();
    hotkeyNotice(ports_.log, "key-up missing id=" + decimalText(id) + " token=" + token.value_or("?") + "; re-registering");
    rearm(id);
    fire(id, token);
}

void HotkeyCenter::forgetReleased() {
    std::erase_if(pressed_, [this](const auto& entry) { return !latch_.held.contains(entry.first); });
}

void HotkeyCenter::rearm(std::uint32_t id) {
    auto found = chords_.find(id);
    if (found == chords_.end()) {
        hotkeyNotice(ports_.log, "rearm id=" + decimalText(id) + " has no registration");
        return;
    }
    Chord& chord = found->second;
    int unregistered = ports_.hotKeys.unregisterHotKey(chord.ref);
    port::HotKeyRef ref;
    int registered = ports_.hotKeys.registerHotKey(chord.keyCode, chord.modifiers, id, ref);
    hotkeyNotice(ports_.log, "rearm id=" + decimalText(id) + " token=" + chord.token + " unregister=" +
                                 decimalText(unregistered) + " register=" + decimalText(registered));
    if (registered == port::hotKeyOk && ref.value != 0) {
        chord.ref = ref;
        return;
    }
    // The old registration is gone and no new one took its place: drop the dead entry so
    // nothing unregisters it again, and make the next apply register the chord anew.
    chords_.erase(found);
    latch_.releaseMissed(id);
    forgetReleased();
    cancelWatch(id);
    appliedFingerprint_.clear();
}

void HotkeyCenter::fire(std::uint32_t id, const std::optional<std::string>& token) {
    if (!token) {
        hotkeyNotice(ports_.log, "fire id=" + decimalText(id) + " has no token");
        return;
    }
    hotkeyNotice(ports_.log, "fire token=" + *token);
    deliver(TapAction::fromToken(*token));
}

void HotkeyCenter::deliver(const TapAction& action) {
    if (onAction_) onAction_(action);
}

}  // namespace qb
