// What commands need of the running app: live windows and permission checks. The app's
// controller implements it; the command-line tool runs without one.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/cli/DoctorCheck.h"
#include "core/config/Layout.h"
#include "core/hotkey/HeldChords.h"
#include "core/tile/TileSlot.h"

namespace qb {

// Every call is synchronous inside one command. A normal return is success; anything thrown
// becomes the command's result (a QuillbayError keeps its code, message and exit status).
class QuillbayControlling {
public:
    virtual ~QuillbayControlling() = default;

    // Moves the windows of the app to the slot, on the display counted from 1 (none: the
    // window's own display).
    virtual void snap(const std::string& bundleIdentifier, TileSlot slot, std::optional<std::int64_t> display) = 0;

    // The current arrangement of windows as a layout with that name.
    virtual Layout captureLayout(const std::string& name) = 0;

    // Places the windows as the configured layout of that name says.
    virtual void applyLayout(const std::string& name) = 0;

    // The app's own findings (desktop permissions), appended to the doctor's report.
    virtual std::vector<DoctorCheck> permissionChecks() = 0;

    // The canonical texts of the chords the desktop holds, which the app could not register.
    virtual std::vector<std::string> heldChordTexts() { return {}; }
    // The help's line that explains their mark: who holds them (HeldChords::markNote, the
    // desktop; quillbayMarkNote or eitherMarkNote when another Quillbay on the display holds them
    // all or some).
    virtual std::string heldMarkNote() { return std::string(HeldChords::markNote); }

    // Why config.toml on disk does not read (its syntax error, or "Could not read <path>."),
    // while the app keeps its last good copy in force; nothing when the file reads.
    virtual std::optional<std::string> configFileProblem() { return std::nullopt; }
};

}  // namespace qb
