// The switchboard between keys and window actions: closing the arrange layer, the built-in
// tokens, app hot keys, the tile actions, and keeping the registered chords in step.
#include "app/AppModel.h"

#include <algorithm>
#include <utility>

#include "core/hotkey/DesktopKeybindings.h"
#include "core/hotkey/HeldChords.h"
#include "core/hotkey/HotkeyParser.h"
#include "core/query/EffectiveHotkey.h"
#include "core/tile/TileKeys.h"

namespace qb {

void AppModel::perform(const TapAction& action) {
    dropChordResult();
    const std::string* token = action.tokenText();
    const TileAction* tile = action.tileAction();
    // Exit closes even a closed layer: the panel is hidden and the chords re-registered anyway.
    const bool closesLayer = (token && *token == BuiltinTokens::arrangeLayer && arrangeLayer_) ||
                             (tile && tile->kind == TileAction::Kind::exit);
    if (closesLayer) {
        closeArrangeLayer();
        return;
    }
    if (token) {
        performToken(*token);
    } else if (tile) {
        performTile(*tile);
    }
}

void AppModel::performToken(const std::string& token) {
    if (token == BuiltinTokens::arrangeLayer) {
        toggleArrangeLayer();
    } else if (token == BuiltinTokens::agent) {
        launchAgent();
    } else if (token == BuiltinTokens::newApp) {
        show("new-app");
    } else if (token == BuiltinTokens::layout) {
        cycleLayouts();
    } else {
        // Every other token is the bundle identifier of an app hot key, whatever it looks like.
        focusBundle(token);
    }
}

void AppModel::performTile(const TileAction& action) {
    // None of these closes the layer: it stays open until exit or its own hot key.
    switch (action.kind) {
    case TileAction::Kind::focus: focusNeighbor(action.direction); break;
    case TileAction::Kind::move: moveFocused(action.direction); break;
    case TileAction::Kind::layout: applyLayoutNumber(action.layoutNumber); break;
    case TileAction::Kind::fill: fillFocused(); break;
    case TileAction::Kind::nextDisplay: moveFocusedDisplay(1); break;
    case TileAction::Kind::previousDisplay: moveFocusedDisplay(-1); break;
    case TileAction::Kind::exit: break;  // perform() closes the layer before it gets here
    }
}

void AppModel::toggleArrangeLayer() {
    if (arrangeLayer_) {
        closeArrangeLayer();
        return;
    }
    arrangeLayer_ = true;
    changed();
    // The panel is drawn first; the layer's key grabs and the rings follow once it is on
    // screen, where rebind() shows it again with the tap's state (in probe mode rebind() does
    // nothing and the overlay refreshes by itself).
    overlay_.showPanelFirst(!hotkeys_.tap().running(), config_.general.tileGap,
                            TileKeys::resolved(config_.general.tileHotkeys),
                            [self = std::weak_ptr<AppModel*>(self_)] {
                                if (auto alive = self.lock()) (*alive)->openInputMonitoringSettings();
                            },
                            [self = std::weak_ptr<AppModel*>(self_)] {
                                if (auto alive = self.lock(); alive && (*alive)->arrangeLayer_) (*alive)->rebind();
                            });
}

void AppModel::closeArrangeLayer() {
    arrangeLayer_ = false;
    changed();
    overlay_.hide();
    rebind();
}

void AppModel::showTileOverlay() {
    overlay_.show(!hotkeys_.tap().running(), config_.general.tileGap,
                  TileKeys::resolved(config_.general.tileHotkeys), [self = std::weak_ptr<AppModel*>(self_)] {
                      if (auto alive = self.lock()) (*alive)->openInputMonitoringSettings();
                  });
}

void AppModel::rebind() {
    if (options_.setupProbe) return;
    std::vector<HotkeyCenter::Binding> bindings;
    for (const EffectiveHotkey& entry : effectiveHotkeys(config_)) {
        // A chord that does not read is left out; the settings window reports it.
        if (auto chord = HotkeyParser::tryParse(entry.chord)) bindings.push_back({entry.bundleIdentifier, *chord});
    }
    hotkeys_.apply(bindings, arrangeLayer_, HotkeyParser::parseLeader(config_.general.leaderKey));
    noteHeldChords(bindings);
    if (arrangeLayer_) showTileOverlay();
}

void AppModel::noteHeldChords(const std::vector<HotkeyCenter::Binding>& bindings) {
    boundChords_ = bindings;
    // Asked once, at the first rebind: the window manager's habit does not change while it runs.
    if (!superTaken_) {
        superTaken_ = ports_.hotKeys.superTaken();
        if (*superTaken_ != port::SuperTaken::none) {
            const bool superFirst = *superTaken_ == port::SuperTaken::afterOtherModifiers;
            ports_.notices.post(std::string(superFirst ? HeldChords::superFirstTitle : HeldChords::superLastTitle),
                                std::string(superOrderSentence()));
        }
    }
    // Read once, off the main thread: the settings programs take a moment (or hang), and rebind
    // runs at every turn of the arrange layer. doctor reads them again.
    if (!desktopBound_ && !desktopReading_.running) readDesktopSettings();
    const std::vector<HotkeyChord> notRead;
    const auto& desktopBound = desktopBound_ ? *desktopBound_ : notRead;
    const auto contains = [](const auto& list, const auto& item) {
        return std::find(list.begin(), list.end(), item) != list.end();
    };
    std::vector<HotkeyChord> held;
    std::vector<HotkeyChord> byQuillbay;
    for (const auto& binding : bindings) {
        // A grab the desktop refused, or one it let us take while its own settings bind the
        // chord (a window manager that binds it on each window, or reads keys another way).
        const bool bound = contains(desktopBound, binding.chord);
        if (!bound && !contains(hotkeys_.held(), binding)) continue;
        if (contains(held, binding.chord)) continue;
        held.push_back(binding.chord);
        // Refused because another Quillbay grabbed it first: its own, unless the desktop binds
        // it too, which outlasts that app.
        if (!bound && contains(hotkeys_.heldByQuillbay(), binding)) byQuillbay.push_back(binding.chord);
    }
    if (held != heldChords_ || byQuillbay != heldByQuillbay_) {
        const auto addsTo = [&](const std::vector<HotkeyChord>& now, const std::vector<HotkeyChord>& before,
                                const std::vector<HotkeyChord>& exclude) {
            return std::any_of(now.begin(), now.end(), [&](const HotkeyChord& chord) {
                return !contains(exclude, chord) && !contains(before, chord);
            });
        };
        const std::vector<HotkeyChord> desktopHeldBefore = desktopHeld();
        heldChords_ = std::move(held);
        const std::vector<HotkeyChord> quillbayHeldBefore = std::exchange(heldByQuillbay_, std::move(byQuillbay));
        std::vector<std::string> canonical;
        for (const auto& chord : heldChords_) canonical.push_back(chord.canonical());
        overlay_.setHeldChords(std::move(canonical));
        changed();
        if (addsTo(heldChords_, desktopHeldBefore, heldByQuillbay_)) desktopNoticeOwed_ = true;
        if (addsTo(heldByQuillbay_, quillbayHeldBefore, {})) quillbayNoticeOwed_ = true;
    }
    // Once per start, and again after an edit that adds one: the chord does nothing, and the
    // user would otherwise only find out by pressing it. At start they wait for the desktop's
    // settings, which tell whose a chord is, so that one notice names every chord held.
    if (!desktopBound_) return;
    if (std::exchange(desktopNoticeOwed_, false) && !desktopHeld().empty()) {
        ports_.notices.post("Chords your desktop uses", HeldChords::sentence(desktopHeld()));
    }
    if (std::exchange(quillbayNoticeOwed_, false) && !heldByQuillbay_.empty()) {
        ports_.notices.post(std::string(HeldChords::quillbayTitle), HeldChords::quillbaySentence(heldByQuillbay_));
    }
}

std::vector<HotkeyChord> AppModel::desktopHeld() const {
    std::vector<HotkeyChord> chords;
    for (const HotkeyChord& chord : heldChords_) {
        if (std::find(heldByQuillbay_.begin(), heldByQuillbay_.end(), chord) == heldByQuillbay_.end()) {
            chords.push_back(chord);
        }
    }
    return chords;
}

std::string AppModel::heldNote(std::string_view text) const {
    const auto chord = HotkeyParser::tryParse(text);
    if (!chord || std::find(heldChords_.begin(), heldChords_.end(), *chord) == heldChords_.end()) return "";
    const bool quillbays = std::find(heldByQuillbay_.begin(), heldByQuillbay_.end(), *chord) != heldByQuillbay_.end();
    return std::string(quillbays ? HeldChords::quillbayRowSentence : HeldChords::rowSentence);
}

std::string AppModel::heldSentence() const {
    const std::string desktop = HeldChords::sentence(desktopHeld());
    const std::string quillbay = HeldChords::quillbaySentence(heldByQuillbay_);
    return desktop.empty() || quillbay.empty() ? desktop + quillbay : desktop + " " + quillbay;
}

std::string_view AppModel::superOrderSentence() const {
    switch (superTaken_.value_or(port::SuperTaken::none)) {
        case port::SuperTaken::afterOtherModifiers: return HeldChords::superFirstSentence;
        case port::SuperTaken::first: return HeldChords::superLastSentence;
        case port::SuperTaken::none: return {};
    }
    return {};
}

bool AppModel::chordHeld(std::string_view text) const {
    const auto chord = HotkeyParser::tryParse(text);
    return chord && std::find(heldChords_.begin(), heldChords_.end(), *chord) != heldChords_.end();
}

}  // namespace qb
