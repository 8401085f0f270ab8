// App-id rules; see AppIds.h. Window classes are compared ignoring ASCII case, as window
// managers and docks do; desktop-file ids and application ids exactly, as the desktop does.
#include "core/appid/AppIds.h"

#include <algorithm>

#include "core/appid/DesktopEntryFile.h"
#include "core/base/UnicodeText.h"

namespace qb::AppIds {

namespace {

// Matches windows and typed text against the installed list by trying rules from the most specific
// to the loosest, where the first hit ends the search. resolve() calls of() for a matching open
// window, and owns() compares the id of() gave with the entry entryOf() finds. Nothing is kept
// between calls. Entry pointers point into the caller's `apps`, so they hold only while that
// vector is unchanged; within one rule the earlier entry wins.
constexpr std::string_view desktopSuffix = ".desktop";

// Folds only A to Z, so the bytes of non-ASCII letters must match exactly, whatever the locale.
bool equalsFolded(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

template <typename Match>
const InstalledApp* find(const std::vector<InstalledApp>& apps, Match match) {
    const auto it = std::find_if(apps.begin(), apps.end(), match);
    return it == apps.end() ? nullptr : &*it;
}

const InstalledApp* byStartupClass(const std::vector<InstalledApp>& apps, std::string_view name) {
    // An empty name would equal the empty startupWMClass of the first entry that sets none.
    if (name.empty()) return nullptr;
    return find(apps, [&](const InstalledApp& app) { return equalsFolded(app.startupWMClass, name); });
}

const InstalledApp* byFoldedId(const std::vector<InstalledApp>& apps, std::string_view name) {
    if (name.empty()) return nullptr;
    return find(apps, [&](const InstalledApp& app) { return equalsFolded(app.id, name); });
}

// The first entry not run in a terminal whose Exec program is one of `programs`; with
// `claimingWindows`, only entries that do not name their window class.
const InstalledApp* byProgram(const std::vector<InstalledApp>& apps, const std::vector<std::string>& programs,
                              bool claimingWindows) {
    for (const InstalledApp& app : apps) {
        if (app.terminal || (claimingWindows && !app.startupWMClass.empty())) continue;
        const std::string program = DesktopEntryFile::programName(app.exec);
        // An Exec with an open quote or no program gives "", which must not match an empty item in
        // `programs`.
        if (program.empty()) continue;
        if (std::find(programs.begin(), programs.end(), program) != programs.end()) return &app;
    }
    return nullptr;
}

// `appId` must not be empty, or it would match a window with any of these fields unset; owns() and
// resolve() turn empty text away first.
bool announces(const WindowIdentity& window, std::string_view appId) {
    return window.declared == appId || window.gtkApplicationId == appId || equalsFolded(window.wmClass, appId) ||
           equalsFolded(window.wmInstance, appId);
}

}  // namespace

std::string_view withoutDesktopSuffix(std::string_view text) {
    // The strict comparison leaves a bare ".desktop" whole, so removing the suffix never yields an
    // empty id.
    if (text.size() > desktopSuffix.size() && text.substr(text.size() - desktopSuffix.size()) == desktopSuffix) {
        return text.substr(0, text.size() - desktopSuffix.size());
    }
    return text;
}

const InstalledApp* entryOf(std::string_view appId, const std::vector<InstalledApp>& apps) {
    if (appId.empty()) return nullptr;
    if (const InstalledApp* exact = find(apps, [&](const InstalledApp& app) { return app.id == appId; })) return exact;
    return byStartupClass(apps, appId);
}

std::string of(const WindowIdentity& window, const std::vector<InstalledApp>& apps) {
    if (!window.declared.empty()) return window.declared;
    if (!window.gtkApplicationId.empty()) {
        if (find(apps, [&](const InstalledApp& app) { return app.id == window.gtkApplicationId; })) {
            return window.gtkApplicationId;
        }
    }
    // Both names are tried as a startup class before either is tried as an id: with class "Foo"
    // and instance "bar", an entry with StartupWMClass "Bar" wins over one with id "foo".
    for (std::string_view name : {std::string_view(window.wmClass), std::string_view(window.wmInstance)}) {
        if (const InstalledApp* app = byStartupClass(apps, name)) return app->id;
    }
    for (std::string_view name : {std::string_view(window.wmClass), std::string_view(window.wmInstance)}) {
        if (const InstalledApp* app = byFoldedId(apps, name)) return app->id;
    }
    if (const InstalledApp* app = byProgram(apps, window.programs, true)) return app->id;
    // Held back until here because without an entry of that id, a class or program match is
    // preferred.
    if (!window.gtkApplicationId.empty()) return window.gtkApplicationId;
    return window.wmClass;
}

bool owns(std::string_view appId, std::string_view windowAppId, const WindowIdentity& window,
          const std::vector<InstalledApp>& apps) {
    if (appId.empty()) return false;
    if (windowAppId == appId) return true;
    // Once an entry is found its id decides alone; a window that merely announces `appId` but
    // resolved to another entry is not owned.
    if (const InstalledApp* entry = entryOf(appId, apps)) return entry->id == windowAppId;
    return announces(window, appId);
}

std::optional<std::string> resolve(std::string_view text, const std::vector<InstalledApp>& apps,
                                   const std::vector<WindowIdentity>& windows) {
    if (text.empty()) return std::nullopt;
    const std::string_view id = withoutDesktopSuffix(text);
    // A different length means the suffix was removed; "my app.desktop" then ends the search
    // instead of falling through to the later rules.
    if (id.size() != text.size()) {
        if (UnicodeText::containsWhitespace(id) || id.find('/') != std::string_view::npos) return std::nullopt;
        return std::string(id);
    }
    if (find(apps, [&](const InstalledApp& app) { return app.id == text; })) return std::string(text);
    if (const InstalledApp* app = byStartupClass(apps, text)) return app->id;
    for (const WindowIdentity& window : windows) {
        if (!announces(window, text)) continue;
        std::string own = of(window, apps);
        // Empty when only the instance matched and the window has no class or entry; the next
        // window is tried.
        if (!own.empty()) return own;
    }
    if (const InstalledApp* app = find(apps, [&](const InstalledApp& a) {
            return !a.name.empty() && UnicodeText::equalIgnoringCase(a.name, text);
        })) {
        return app->id;
    }
    if (const InstalledApp* app = byFoldedId(apps, text)) return app->id;
    // Here entries that name their window class count too. The program is a base name, so text
    // holding a "/" never matches.
    if (const InstalledApp* app = byProgram(apps, {std::string(text)}, false)) return app->id;
    return std::nullopt;
}

std::optional<std::string> entryName(std::string_view appId, const std::vector<InstalledApp>& apps) {
    const InstalledApp* entry = entryOf(appId, apps);
    if (!entry || entry->name.empty()) return std::nullopt;
    return entry->name;
}

}  // namespace qb::AppIds
