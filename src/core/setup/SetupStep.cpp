// Setup step captions and rules; see SetupStep.h.
#include "core/setup/SetupStep.h"

namespace qb::SetupSteps {

// Converts between setup steps and their zero-based positions, and derives captions and the
// Continue rule from the step. The range check followed by a plain cast works only while the
// enumerators run from 0 without holes and `allCases` lists each of them.
std::optional<SetupStep> fromRawValue(int rawValue) {
    if (rawValue < 0 || rawValue >= static_cast<int>(allCases.size())) return std::nullopt;
    return static_cast<SetupStep>(rawValue);
}

int rawValue(SetupStep step) { return static_cast<int>(step); }

std::string_view title(SetupStep step) {
    switch (step) {
        case SetupStep::welcome: return "Welcome";
        case SetupStep::accessibility: return "Window access";
        case SetupStep::commandLine: return "Command line";
        case SetupStep::skillFile: return "Skill file";
        case SetupStep::agentHotkey: return "Agent hotkey";
        case SetupStep::done: return "Done";
    }
    // Reached only by a value cast from outside the enumerators.
    return "";
}

int number(SetupStep step) { return rawValue(step) + 1; }

std::string eyebrow(SetupStep step) {
    // skillFile has raw value 3, so it reads "STEP 4 OF 6".
    return "STEP " + std::to_string(number(step)) + " OF " + std::to_string(allCases.size());
}

bool canContinue(SetupStep step, bool accessibilityOn) {
    return step != SetupStep::accessibility || accessibilityOn;
}

}  // namespace qb::SetupSteps
