// What a window tells of the app it belongs to, as the window system reports it. The app-id
// rules (AppIds) turn it into one app id.
#pragma once

#include <string>
#include <vector>

namespace qb {

struct WindowIdentity {
    std::string declared;          // the identifier our own programs set on their windows
    std::string gtkApplicationId;  // _GTK_APPLICATION_ID
    std::string wmClass;           // WM_CLASS class part ("XTerm")
    std::string wmInstance;        // WM_CLASS instance part ("xterm")
    // File names (no folder) of the owning process's program: its executable and its argv[0].
    std::vector<std::string> programs;
    friend bool operator==(const WindowIdentity&, const WindowIdentity&) = default;
};

}  // namespace qb
