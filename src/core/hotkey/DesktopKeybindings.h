// Chords a desktop binds in its own keybinding settings, read from what its settings programs
// print: GSettings keys of the window manager and media keys (`gsettings list-recursively`) and
// Xfce's shortcuts channel (`xfconf-query -l -v`). The platform runs the programs; the app
// counts the chords found as held, like the grabs the desktop refuses.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/hotkey/HotkeyChord.h"

namespace qb::DesktopKeybindings {

// Where a desktop keeps its chords: GSettings schemas and whether Xfce's xfconf channel.
struct Sources {
    std::vector<std::string> schemas;
    bool xfconf = false;
    friend bool operator==(const Sources&, const Sources&) = default;
};

// The sources of the running desktop, from $XDG_CURRENT_DESKTOP (a colon-separated list, any
// case) and the window manager's name (_NET_WM_NAME of its check window), both possibly empty.
// GNOME and metacity: org.gnome.desktop.wm.keybindings and GNOME's media keys; MATE and marco:
// marco's global and window keybindings and MATE's media keys; Cinnamon and muffin: the
// org.cinnamon.desktop.keybindings schemas (its window manager and media keys among them);
// Xfce and xfwm4: xfconf. Nothing for other desktops, whose grabs tell what they hold.
Sources sourcesFor(std::string_view currentDesktop, std::string_view windowManager);

// The chord of a GTK accelerator ("<Control><Alt>Left", "<Primary><Shift><Alt>t", "<Super>l");
// nullopt for one without a modifier, with a modifier Quillbay has no word for (Hyper, Meta),
// on a key Quillbay cannot bind, or text that is no accelerator ("disabled", ""). Never throws.
std::optional<HotkeyChord> chordOfAccelerator(std::string_view accelerator);

// The accelerators in the output of `gsettings list-recursively`: every quoted string of each
// line's value ("'<Control><Alt>l'", "['<Super>Page_Up', '<Control><Alt>Left']", "@as []").
std::vector<std::string> gsettingsAccelerators(std::string_view listing);

// The accelerators in the output of `xfconf-query -c xfce4-keyboard-shortcuts -l -v`: the last
// part of each property of the branches /commands and /xfwm4, from their custom set (the one in
// force) or, for a branch that has none yet, their default set.
std::vector<std::string> xfconfAccelerators(std::string_view listing);

// The chords of these accelerators, each once, in the order first met.
std::vector<HotkeyChord> chordsOf(const std::vector<std::string>& accelerators);

}  // namespace qb::DesktopKeybindings
