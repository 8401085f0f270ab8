// Remembers, for one setup session, whether the app opened the system settings window itself
// (and so may close it again once the permission is granted).
#pragma once

namespace qb {

// Whether a system settings window is on screen; `unknown` when the window list cannot be read.
enum class SettingsPresence { visible, absent, unknown };

struct SetupSettingsSession {
    bool openedByQuillbay = false;

    // Called on each press of the setup window's button: only `absent` sets the flag, and once
    // set it stays set for the session.
    void noteButtonClick(SettingsPresence presence) {
        if (presence == SettingsPresence::absent) openedByQuillbay = true;
    }

    bool closesSystemSettingsOnGrant() const { return openedByQuillbay; }

    friend bool operator==(const SetupSettingsSession&, const SetupSettingsSession&) = default;
};

}  // namespace qb
