// The six steps of the first-run setup, their captions and the rule for "Continue". The raw
// values are the step's position, also used by QUILLBAY_SETUP_STEP.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace qb {

enum class SetupStep : int { welcome = 0, accessibility = 1, commandLine = 2, skillFile = 3, agentHotkey = 4, done = 5 };

namespace SetupSteps {

inline constexpr std::array<SetupStep, 6> allCases = {SetupStep::welcome,   SetupStep::accessibility,
                                                      SetupStep::commandLine, SetupStep::skillFile,
                                                      SetupStep::agentHotkey, SetupStep::done};

// 0 to 5 give a step; any other value gives nothing.
std::optional<SetupStep> fromRawValue(int rawValue);
int rawValue(SetupStep step);
// "Welcome", "Window access", "Command line", "Skill file", "Agent hotkey", "Done".
std::string_view title(SetupStep step);
// The raw value + 1.
int number(SetupStep step);
// "STEP <number> OF 6".
std::string eyebrow(SetupStep step);
// The accessibility step continues only once access is on; every other step always does.
bool canContinue(SetupStep step, bool accessibilityOn);

}  // namespace SetupSteps
}  // namespace qb
