// The texts and buttons of one skill folder row, shared by the setup window's skill step and the
// Agents tab of Settings.
#pragma once

#include <optional>
#include <string>

#include "core/skill/SkillInstallStatus.h"

namespace qb::SkillRowText {

enum class Tone { mute, green, warn };

// "Missing", "Not installed", "Installed" or "Update available".
std::string status(bool present, SkillInstallStatus status);
// The Agents tab's colour of that text: green when installed, warn when outdated, else muted.
Tone tone(bool present, SkillInstallStatus status);

// The setup step's button: only for a present folder; "Installed" (disabled), "Update" or
// "Install".
struct Button {
    std::string title;
    bool enabled = true;
};
std::optional<Button> setupButton(bool present, SkillInstallStatus status);

// The Agents tab's install button: "Install" for a present folder without the file, "Update"
// for an outdated one, none otherwise.
std::optional<std::string> installButton(bool present, SkillInstallStatus status);
// The Agents tab's "Remove": for a present folder holding the file, current or outdated.
bool showsRemove(bool present, SkillInstallStatus status);

}  // namespace qb::SkillRowText
