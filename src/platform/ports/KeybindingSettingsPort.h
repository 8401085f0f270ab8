// The running desktop's own keybinding settings. Some desktops take chords without refusing
// Quillbay's grab (a window manager that binds them on each window, a shell that reads keys
// another way), so a grab that succeeds does not mean the chord is free: these settings say
// what the desktop does with it.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace qb::port {

// What one reading found.
struct KeybindingReading {
    // The accelerators the running desktop binds ("<Control><Alt>Left"), as its settings store
    // them; empty for a desktop whose settings are not read (its grabs tell) or cannot be read.
    std::vector<std::string> accelerators;
    // The settings programs that did not answer before the reading's deadline ("gsettings"),
    // each once; they were ended.
    std::vector<std::string> unanswered;
    friend bool operator==(const KeybindingReading&, const KeybindingReading&) = default;
};

class KeybindingSettingsPort {
public:
    virtual ~KeybindingSettingsPort() = default;
    // Any thread; the app calls it on a worker. Reads the settings anew, running the desktop's
    // settings programs, and returns within one deadline for the whole reading, having ended
    // any program still running then. `starting` is told the name of each program as it
    // starts, on the calling thread. Never throws.
    virtual KeybindingReading read(const std::function<void(const std::string& program)>& starting) = 0;
};

}  // namespace qb::port
