// How a desktop window's type and its transient parent read as "AXSubrole": one rule for the
// X11 backend and the simulated desktop, so the engine's choice of tileable windows is tested
// on the same reading the real desktop gets.
#pragma once

#include <string_view>
#include <vector>

#include "platform/ports/AxNames.h"

namespace qb::port {

// The window types a desktop names (_NET_WM_WINDOW_TYPE); `other` is one it does not know.
enum class WindowType { normal, dialog, utility, toolbar, menu, splash, notification, dock, desktop, other };

// The subrole of a top-level window with `types`, in order of preference (the first known one
// decides), that stands over a window of the desktop when `hasParent` (a transient window) and
// holds the rest of its app's input while shown when `modal` (_NET_WM_STATE_MODAL).
// A dialog is one with a parent, or a modal dialog of no other window: many apps, settings
// tools above all, make their main window a dialog of no other window, and it is theirs to tile
// like any main window, while an alert an app shows before it has any window (a program that
// cannot start and says why) holds the app until it is answered and is nobody's tile.
// A window of unknown types only is "AXUnknown"; an untyped one reads as normal (EWMH).
inline std::string_view subroleOf(const std::vector<WindowType>& types, bool hasParent, bool modal = false) {
    for (WindowType type : types) {
        switch (type) {
            case WindowType::normal: return hasParent ? ax::subroleDialog : ax::subroleStandard;
            case WindowType::dialog: return hasParent || modal ? ax::subroleDialog : ax::subroleStandard;
            case WindowType::utility:
            case WindowType::toolbar:
            case WindowType::menu: return ax::subroleFloating;
            case WindowType::splash:
            case WindowType::notification:
            case WindowType::dock:
            case WindowType::desktop: return ax::subroleUnknown;
            case WindowType::other: break;
        }
    }
    if (!types.empty()) return ax::subroleUnknown;
    return hasParent ? ax::subroleDialog : ax::subroleStandard;
}

}  // namespace qb::port
