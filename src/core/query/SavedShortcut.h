// The rows of the settings window's shortcut table: every web app, then every app hotkey.
// Derived afresh from the configuration whenever the list is drawn; never stored.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/appid/InstalledApp.h"
#include "core/config/QuillbayConfig.h"

namespace qb {

enum class SavedShortcutKind { webApp, appHotkey };

// "webApp", "appHotkey".
std::string_view rawValue(SavedShortcutKind kind);

struct SavedShortcut {
    std::string id;  // "app:<slug>" or "hotkey:<chord as written>"
    SavedShortcutKind kind = SavedShortcutKind::webApp;
    std::string name;
    std::string detail;
    std::optional<std::string> hotkey;
    std::string bundleIdentifier;
    std::optional<std::string> slug;      // web-app rows only
    std::optional<std::string> iconPath;  // web-app rows only
    std::optional<std::string> tile;      // web-app rows only
    std::optional<std::string> url;       // web-app rows only
    // App-hotkey rows of an installed app: its entry's Icon (a theme name or a path).
    std::optional<std::string> icon;

    friend bool operator==(const SavedShortcut&, const SavedShortcut&) = default;
};

// One row per web app, then one per [hotkeys] entry. An app-hotkey row whose target names a web
// app shows that app's name and address but keeps its own kind, target and empty web-app fields;
// one whose target is an installed app (AppIds::entryOf among `installed`) shows the entry's
// Name and Icon; any other shows a short name made of the target.
std::vector<SavedShortcut> savedShortcuts(const QuillbayConfig& config,
                                          const std::vector<InstalledApp>* installed = nullptr);

// A short display name: the last path component of a path (a trailing "/" ignored), else the
// last non-empty "."-piece of a bundle identifier, else the text itself.
std::string shortAppName(std::string_view text);

}  // namespace qb
