// The tray menu's contents as data, made from the controller's published state: its rows in
// order, the dividers between them and the banner. The styled popup (TrayMenu) draws them; the
// plain menu handed to status-notifier hosts (PublishedMenu) lists them.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/look/ThemeGeometry.h"

namespace qb {
class AppModel;
}

namespace qb::ui {

enum class MenuIcon { logo, logoMono, plus, gear, refresh, none, appMark };

struct MenuEntry {
    enum class Kind { row, divider, banner };
    Kind kind = Kind::row;
    std::string title;  // a row's title; the banner's text
    std::optional<std::string> chord;
    // Why the chord does nothing here (the desktop or another Quillbay holds it); empty when it works.
    std::string heldNote;
    look::KeycapTint tint = look::KeycapTint::neutral;
    bool prominent = false;
    MenuIcon icon = MenuIcon::none;
    int appIndex = -1;  // a web app's row: its place in the configuration's apps
    bool success = false;  // the banner: a success, not a warning
    std::function<void()> action;  // rows only
};

// The entries for the controller's state now. Every row's action but Quit's runs `closeFirst`
// before it acts; Quit runs `quit` alone. The model must outlive the actions.
std::vector<MenuEntry> menuEntries(AppModel& model, const std::function<void()>& closeFirst, std::function<void()> quit);

}  // namespace qb::ui
