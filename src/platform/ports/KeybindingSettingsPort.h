// The running desktop's own keybinding settings. Some desktops take chords without refusing
// Quillbay's grab (a window manager that binds them on each window, a shell that reads keys
// another way), so a grab that succeeds does not mean the chord is free: these settings say
// what the desktop does with it.
#pragma once

#include <string>
#include <vector>

namespace qb::port {

class KeybindingSettingsPort {
public:
    virtual ~KeybindingSettingsPort() = default;
    // Main thread. The accelerators the running desktop binds ("<Control><Alt>Left"), as its
    // settings store them, read anew on each call; empty for a desktop whose settings are not
    // read (its grabs tell) or that cannot be read. Never throws.
    virtual std::vector<std::string> boundAccelerators() = 0;
};

}  // namespace qb::port
