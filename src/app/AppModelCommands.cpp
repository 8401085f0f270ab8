// The window commands of the control interface: snapping an app to a slot (launching it first
// when needed) and applying a saved layout. Callers may be off the main thread.
#include "app/AppModel.h"

#include <algorithm>
#include <climits>
#include <exception>

#include "core/base/ExitCode.h"
#include "core/base/QuillbayError.h"
#include "core/cli/CommandParser.h"
#include "core/hotkey/HeldChords.h"
#include "core/setup/WindowAccessText.h"
#include "core/query/ResolvedTarget.h"
#include "core/tile/TileGeometry.h"
#include "core/tile/TileSlot.h"

namespace qb {

void AppModel::onMain(const std::function<void()>& body) {
    if (ports_.mainLoop.isMainThread()) {
        body();
        return;
    }
    std::exception_ptr failure;
    ports_.mainLoop.postAndWait([&] {
        try {
            body();
        } catch (...) {
            failure = std::current_exception();
        }
    });
    if (failure) std::rethrow_exception(failure);
}

void AppModel::snap(const std::string& bundleIdentifier, TileSlot slot, std::optional<std::int64_t> display) {
    // A display beyond int's range is no screen at all, which means the main screen.
    std::optional<int> number;
    if (display) number = (*display < INT_MIN || *display > INT_MAX) ? 0 : static_cast<int>(*display);
    onMain([&] { snapNow(bundleIdentifier, slot, number); });
}

Layout AppModel::captureLayout(const std::string& name) {
    Layout layout;
    onMain([&] { layout = captureNow(name); });
    return layout;
}

void AppModel::applyLayout(const std::string& name) {
    onMain([&] { applyNow(name); });
}

std::vector<std::string> AppModel::heldChordTexts() {
    std::vector<std::string> texts;
    onMain([&] {
        for (const HotkeyChord& chord : heldChords_) texts.push_back(chord.canonical());
    });
    return texts;
}

std::string AppModel::heldMarkNote() {
    std::string note;
    onMain([&] {
        if (heldByQuillbay_.empty()) {
            note = HeldChords::markNote;
        } else {
            note = heldByQuillbay_.size() == heldChords_.size() ? HeldChords::quillbayMarkNote : HeldChords::eitherMarkNote;
        }
    });
    return note;
}

std::vector<DoctorCheck> AppModel::permissionChecks() {
    std::vector<DoctorCheck> checks;
    onMain([&] {
        if (ports_.accessibility.waylandSession()) {
            checks.push_back({"accessibility", DoctorCheck::Status::fail, std::string(WindowAccessText::waylandSession)});
        } else if (ports_.accessibility.isProcessTrusted()) {
            checks.push_back({"accessibility", DoctorCheck::Status::pass, "Window access is on: a window manager runs."});
        } else {
            checks.push_back({"accessibility", DoctorCheck::Status::warn,
                              "Window access is off: no EWMH window manager runs. Tiling waits until one does. Web apps and hotkeys still work."});
        }
        if (hotkeys_.tap().running()) {
            checks.push_back({"input-monitoring", DoctorCheck::Status::pass, "Key events are on; X11 needs no permission for them."});
        } else if (config_.general.leaderKey.empty()) {
            checks.push_back({"input-monitoring", DoctorCheck::Status::warn,
                              "Arrange layer uses Ctrl+Alt+Super chords until key events can be read (X Input 2)."});
        } else {
            checks.push_back({"input-monitoring", DoctorCheck::Status::warn, "Leader keys need key events, which this session does not give (X Input 2)."});
        }
        // As of the last reading of the desktop's settings: doctor's reply waits a moment for a
        // fresh one first (answer()).
        if (const auto desktops = desktopHeld(); !desktops.empty()) {
            checks.push_back({"hotkey", DoctorCheck::Status::fail, HeldChords::sentence(desktops)});
        }
        if (!heldByQuillbay_.empty()) {
            checks.push_back({"hotkey", DoctorCheck::Status::fail, HeldChords::quillbaySentence(heldByQuillbay_)});
        }
        if (const std::string_view order = superOrderSentence(); !order.empty()) {
            checks.push_back({"hotkey", DoctorCheck::Status::warn, std::string(order)});
        }
        for (const std::string& program : unansweredPrograms()) {
            checks.push_back({"hotkey", DoctorCheck::Status::warn, HeldChords::unanswered(program)});
        }
    });
    return checks;
}

Layout AppModel::captureNow(const std::string& name) {
    std::set<std::string> seen;
    Layout layout;
    layout.name = name;
    for (const auto& window : client_.windows()) {
        std::string target = window.bundleIdentifier;
        for (const auto& app : config_.apps) {
            if (app.spec.bundleIdentifier == window.bundleIdentifier) {
                target = app.slug;
                break;
            }
        }
        if (seen.contains(target)) continue;
        const auto screen = client_.screenContaining(window.frame);
        if (!screen) continue;
        const auto slot = inferSlot(window.frame, client_.usableArea(*screen), config_.general.tileGap, 8);
        // An untiled window leaves its app unseen, so a later window of it may still count.
        if (!slot) continue;
        seen.insert(target);
        layout.assignments.push_back({target, std::string(tileSlotName(*slot))});
    }
    if (layout.assignments.empty()) throw QuillbayError::failed("No tiled windows to save.");
    return layout;
}

void AppModel::requireWindowManager() const {
    // Without a manager nothing carries out a move, and no window can be listed to tell
    // whether the app runs: nothing is moved or started.
    if (ports_.accessibility.waylandSession()) throw QuillbayError::failed(std::string(WindowAccessText::waylandSession));
    if (!ports_.accessibility.isProcessTrusted()) throw QuillbayError::failed(std::string(WindowAccessText::cannotMove));
}

void AppModel::snapNow(const std::string& bundleIdentifier, TileSlot slot, std::optional<int> display) {
    requireWindowManager();
    // The window is chosen by what it tells of its own app, never by where it is: a window of
    // another app opened a moment ago on the same spot is left alone.
    for (const auto& window : client_.windows()) {
        if (owns(bundleIdentifier, window)) {
            place(window, slot, display);
            return;
        }
    }
    // A running app is never started again: a second copy may hand its window over to the
    // first and go, or open one more.
    if (const auto name = runningName(bundleIdentifier)) {
        throw QuillbayError::failed(*name + " is running, but none of its windows can be tiled.");
    }
    // Started a moment ago and its window not there yet: the tile waits for that window too.
    if (std::any_of(windowWaits_.begin(), windowWaits_.end(), [&](const WindowWait& w) { return w.app == bundleIdentifier; })) {
        pendingSnap_[bundleIdentifier] = {slot, display};
        commandLaunched_ = bundleIdentifier;
        return;
    }
    if (!url(bundleIdentifier)) throw QuillbayError::notFound("No app with app id " + bundleIdentifier + ".");
    // The next census places the app's first new window.
    // A launch that fails is the command's error: no snap is left waiting for a window that
    // will not come.
    pendingSnap_[bundleIdentifier] = {slot, display};
    if (auto problem = startProblem(bundleIdentifier)) {
        pendingSnap_.erase(bundleIdentifier);
        throw QuillbayError::failed(*problem);
    }
    // Started, not yet tiled: the reply waits for the window (handleRPCAsync).
    commandLaunched_ = bundleIdentifier;
}

void AppModel::applyNow(const std::string& name) {
    const Layout* layout = nullptr;
    for (const auto& candidate : config_.layouts) {
        if (candidate.name == name) {
            layout = &candidate;
            break;
        }
    }
    if (!layout) throw QuillbayError::notFound("No layout named " + name + ".");
    requireWindowManager();

    const double gap = config_.general.tileGap;
    const std::vector<LiveWindow> listed = client_.windows();
    for (const auto& assignment : layout->assignments) {
        const auto slot = parseTileSlot(assignment.tile);
        if (!slot) continue;
        const auto target = resolveTarget(assignment.target, config_, liveApps_.get());
        if (!target) continue;
        const std::string& bundle = target->bundleIdentifier();

        std::vector<const LiveWindow*> windows;
        for (const auto& window : listed) {
            if (owns(bundle, window)) windows.push_back(&window);
        }
        auto screen = windows.empty() ? std::nullopt : client_.screenContaining(windows.front()->frame);
        if (!screen) screen = client_.screenAt(std::nullopt);
        if (!screen) continue;

        const Frame tile = frameForTile(*slot, client_.usableArea(*screen), gap);
        const auto frames = stack(tile, std::max(static_cast<int>(windows.size()), 1), gap);
        // Missing apps are not launched: the layout applies to what is open.
        for (std::size_t i = 0; i < windows.size() && i < frames.size(); ++i) moveWindow(*windows[i], frames[i]);
    }
}

namespace {

// "Tiled X to left-half." with the notes before its full stop: "Tiled X to left-half; it is
// at least 461 pixels wide."
std::string withNotes(std::string message, const std::vector<std::string>& notes) {
    if (notes.empty()) return message;
    if (!message.empty() && message.back() == '.') message.pop_back();
    for (const std::string& note : notes) message += "; " + note;
    return message + ".";
}

RPCResponse failure(std::string message) { return RPCResponse{"", ExitCode::failed, std::move(message), "{}"}; }

}  // namespace

void AppModel::answerLanded(const std::vector<std::string>& arguments, RPCResponse response,
                            std::vector<AskedMove> moves, double deadline, std::function<void(RPCResponse)> done) {
    if (moves.empty()) {
        if (done) done(std::move(response));
        return;
    }
    // A tile names its one window "it" and its tile by name; a layout names each app.
    std::optional<std::string> tile;
    try {
        const Invocation invocation = CommandParser::parse(arguments);
        if (const auto* command = invocation.command.get<Command::Tile>()) {
            const auto slot = parseTileSlot(command->slot);
            tile = slot ? std::string(tileSlotName(*slot)) : command->slot;
        }
    } catch (const std::exception&) {
        // it ran, so it parses
    }
    std::vector<port::AxElement> windows;
    for (const AskedMove& move : moves) windows.push_back(move.window);
    animator_.whenLanded(std::move(windows), std::max(deadline - ports_.clock.now(), 0.0),
                         [moves = std::move(moves), tile, response = std::move(response),
                          done = std::move(done)](std::vector<Landing> landings) mutable {
        const std::string where = tile.value_or("its tile");
        std::vector<std::string> notes;
        for (std::size_t i = 0; i < moves.size() && i < landings.size(); ++i) {
            const AskedMove& move = moves[i];
            const Landing& landing = landings[i];
            if (!landing.frame) {
                if (done) done(failure(move.app + "'s window closed before it reached " + where + "."));
                return;
            }
            if (!landing.landed) {
                if (done) {
                    done(failure("The window manager did not move " + move.app + "'s window to " + where + "."));
                }
                return;
            }
            if (move.fit.grown()) notes.push_back((tile ? "it" : move.app) + " is " + minimumSizeWords(move.fit));
        }
        response.message = withNotes(std::move(response.message), notes);
        if (done) done(std::move(response));
    });
}

}  // namespace qb
