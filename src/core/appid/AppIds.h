// The one set of rules for app ids on this desktop. An app's id is its desktop-file id (the
// entry's file name without ".desktop"); an app without an installed entry goes by the id
// its windows announce (_GTK_APPLICATION_ID, else their WM_CLASS class). Every place that
// takes an app resolves the user's text here, and every place that looks for an app's windows
// asks owns().
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/appid/InstalledApp.h"
#include "core/appid/WindowIdentity.h"

namespace qb::AppIds {

// The text without a trailing ".desktop"; other texts unchanged.
std::string_view withoutDesktopSuffix(std::string_view text);

// The installed entry an app id stands for: the entry with exactly that id, else the first
// whose StartupWMClass equals it ignoring ASCII case; nullptr when none.
const InstalledApp* entryOf(std::string_view appId, const std::vector<InstalledApp>& apps);

// The app id of a window, first rule that gives one:
//  1. the identifier our own programs declare on their windows;
//  2. _GTK_APPLICATION_ID when an entry has exactly that id;
//  3. the entry whose StartupWMClass equals the WM_CLASS class, then the instance (any case);
//  4. the entry whose id equals the class, then the instance (any case);
//  5. the entry, without StartupWMClass and not run in a terminal, whose Exec program is the
//     window's program (an entry that names its window class claims no other windows);
//  6. _GTK_APPLICATION_ID, else the WM_CLASS class, else "".
std::string of(const WindowIdentity& window, const std::vector<InstalledApp>& apps);

// Whether a window belongs to the app `appId`. `windowAppId` is the window's own app id, as
// of() gives it. An id with an installed entry owns exactly the windows whose app id is that
// entry's; any other id (one accepted without an entry, such as "org.gtk.Demo") also owns the
// windows that announce it as _GTK_APPLICATION_ID, as their declared identifier, or as a part
// of their WM_CLASS (any case).
bool owns(std::string_view appId, std::string_view windowAppId, const WindowIdentity& window,
          const std::vector<InstalledApp>& apps);

// The app id that trimmed, non-empty user text names, first rule that gives one:
//  1. a desktop-file name "<id>.desktop": <id>, installed or not (no white space or "/");
//  2. an entry's id, exactly;
//  3. an entry's StartupWMClass, any case;
//  4. an open window's _GTK_APPLICATION_ID or declared identifier (exactly) or a part of its
//     WM_CLASS (any case): that window's app id;
//  5. an entry's Name, any case;
//  6. an entry's id, any case;
//  7. the Exec program of an entry not run in a terminal, exactly.
// nullopt when none applies; the caller decides what else the text may be.
std::optional<std::string> resolve(std::string_view text, const std::vector<InstalledApp>& apps,
                                   const std::vector<WindowIdentity>& windows);

// What to call an app: its entry's Name when it has an installed entry with one.
std::optional<std::string> entryName(std::string_view appId, const std::vector<InstalledApp>& apps);

}  // namespace qb::AppIds
