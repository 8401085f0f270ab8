// The frame of the setup window without the widgets: the rail's step marks, the footer's buttons
// and what Back and Continue do to the step counter. The counter is a plain integer because a
// probe value (QUILLBAY_SETUP_STEP) may lie outside the six steps.
#pragma once

#include <string>

#include "core/setup/SetupStep.h"

namespace qb::SetupRail {

inline constexpr int stepCount = 6;

enum class Mark { done, current, ahead };

// Done below the current step, current at it, ahead after it.
Mark mark(int index, int step);
// "✓" for a done step, else the step's number (index + 1).
std::string markText(int index, int step);
// "<title>, step <n> of 6", the rail row's accessible name.
std::string accessibleName(SetupStep step);

// "Start using Quillbay" on the done step outside the re-grant form, else "Continue".
std::string continueTitle(int step, bool regranting);
// Back shows from the second step on, never in the re-grant form.
bool showsBack(int step, bool regranting);
// Only the Accessibility step waits for the permission; every other value continues.
bool canContinue(int step, bool accessibilityOn);
// The content shown: the step of the value, the welcome step for a value outside 0-5.
SetupStep content(int step);

// What Continue does.
struct ContinueAction {
    bool regrantFinished = false;  // the re-grant form ends: nothing else happens
    bool commitAgent = false;      // store the agent choice first (agent-hotkey step)
    bool finish = false;           // the done step: the setup is complete
    int nextStep = 0;              // the counter afterwards
};
ContinueAction onContinue(int step, bool regranting);
// Back: one step down; the counter never wraps.
int back(int step);

}  // namespace qb::SetupRail

namespace qb::AppBundlePath {

// The app bundle holding a program: `path` itself when it ends in ".app", else the nearest
// enclosing folder that does; `path` when none does (the walk stops at "/").
std::string applicationPath(const std::string& path);

}  // namespace qb::AppBundlePath
