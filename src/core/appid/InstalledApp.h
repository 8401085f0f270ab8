// One installed application as its XDG desktop entry describes it.
#pragma once

#include <string>

namespace qb {

struct InstalledApp {
    std::string id;    // desktop-file id without ".desktop", e.g. "debian-xterm"
    std::string path;  // the .desktop file
    std::string name;  // Name (the unlocalized one)
    std::string exec;  // Exec with the string escapes undone, field codes still in it; may be ""
    std::string icon;  // Icon: a theme icon name or an absolute path; may be ""
    std::string startupWMClass;
    bool terminal = false;  // Terminal=true: runs inside a terminal, opens no window of its own
    friend bool operator==(const InstalledApp&, const InstalledApp&) = default;
};

}  // namespace qb
