// Workspace answers of the simulated desktop. Focus moves the way a window manager moves
// it, so "activate then read the focused window" works in engine tests.
#include "platform/sim/SimWorkspace.h"

#include "platform/sim/SimElements.h"

namespace qb::sim {

namespace {

// Answers questions about applications from the shared model, and turns activate and hide requests
// into edits of it. Reads copy model records into port values, so callers hold a snapshot.
// Activating and hiding set the frontmost pid and the focused window together, because later reads
// expect the two to agree. Both write the journal last, after the model has changed, and refused
// requests are journalled as well, so a test can see attempts that had no effect.
port::RunningApp toRunning(const SimApp& app) {
    return {app.pid, app.bundleIdentifier, app.identity, app.name, app.policy, app.terminated, app.hidden};
}

}  // namespace

std::vector<port::RunningApp> SimWorkspace::runningApplications() {
    std::vector<port::RunningApp> out;
    for (const auto& app : model_.apps) out.push_back(toRunning(app));
    return out;
}

std::optional<port::RunningApp> SimWorkspace::frontmostApplication() {
    if (!model_.frontmostPid) return std::nullopt;
    const SimApp* app = model_.findApp(*model_.frontmostPid);
    // The stored pid can outlast its application. An unknown or terminated one reads as no
    // frontmost application, and the model is left as it is.
    if (!app || app->terminated) return std::nullopt;
    return toRunning(*app);
}

std::optional<port::RunningApp> SimWorkspace::runningApplication(std::int32_t pid) {
    // Unlike frontmostApplication, this still returns a terminated application, with its flag set,
    // as long as the model has the record.
    const SimApp* app = model_.findApp(pid);
    if (!app) return std::nullopt;
    return toRunning(*app);
}

bool SimWorkspace::activate(std::int32_t pid) {
    SimApp* app = model_.findApp(pid);
    if (!app || app->terminated) {
        journal(elements::application(pid), "activate", {}, port::AxError::cannotComplete);
        return false;
    }
    app->hidden = false;
    model_.frontmostPid = pid;
    std::optional<std::int64_t> focus = app->mainWindow;
    if (!focus) focus = model_.frontWindowOf(pid);
    // Assigned even when empty: an application without windows takes the focus away from the
    // previous one's window instead of leaving it there.
    model_.focusedWindow = focus;
    if (focus) model_.bringToFront(*focus);
    journal(elements::application(pid), "activate", {}, port::AxError::success);
    return true;
}

bool SimWorkspace::hide(std::int32_t pid) {
    SimApp* app = model_.findApp(pid);
    if (!app || app->terminated) {
        journal(elements::application(pid), "hide", {}, port::AxError::cannotComplete);
        return false;
    }
    app->hidden = true;
    if (model_.frontmostPid == pid) {
        // Cleared before the search, so that when no window qualifies the desktop ends up with no
        // frontmost application and no focus.
        model_.frontmostPid.reset();
        model_.focusedWindow.reset();
        // The first entry that passes wins. With window 12 of the hidden application, a minimized
        // 30 and a normal 41 stacked in that order, 41 and its owner take over. Entries that hold
        // no window number are skipped.
        for (const auto& item : model_.stacking) {
            const auto* number = std::get_if<std::int64_t>(&item);
            if (!number) continue;
            const SimApp* owner = model_.ownerOf(*number);
            const SimWindow* window = model_.findWindow(*number);
            if (!owner || owner->pid == pid || owner->hidden || owner->terminated) continue;
            if (window->minimized.value_or(false)) continue;
            model_.frontmostPid = owner->pid;
            model_.focusedWindow = *number;
            break;
        }
    }
    journal(elements::application(pid), "hide", {}, port::AxError::success);
    return true;
}

std::optional<std::string> SimWorkspace::urlForApplication(std::string_view bundleIdentifier) {
    auto it = model_.installedApps.find(bundleIdentifier);
    if (it == model_.installedApps.end()) return std::nullopt;
    return it->second;
}

std::optional<std::int32_t> SimWorkspace::openApplication(const std::string& path, bool activates) {
    const bool ok = model_.openApplicationSucceeds;
    journal({}, activates ? "openApplication" : "openApplicationInBackground", path,
            ok ? port::AxError::success : port::AxError::failure);
    if (ok && onOpenApplication) onOpenApplication(path, activates);
    if (!ok) return std::nullopt;
    // Read after the callback has run, so a pid that the callback stores in the model is the one
    // returned.
    return model_.launchedPid;
}

bool SimWorkspace::openURL(const std::string& url) {
    bool ok = model_.openURLSucceeds;
    journal({}, "openURL", url, ok ? port::AxError::success : port::AxError::failure);
    return ok;
}

void SimWorkspace::journal(port::AxElement element, std::string name, port::AxValue value, port::AxError result) {
    journal_.add({clock_.now(), threads_.current(), element, std::move(name), std::move(value), result});
}

}  // namespace qb::sim
