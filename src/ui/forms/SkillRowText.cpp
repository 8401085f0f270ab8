// Skill row texts; see SkillRowText.h.
#include "ui/forms/SkillRowText.h"

namespace qb::SkillRowText {

// Maps a skill's presence and install status to the row's text, tone and buttons. Presence is
// tested first in each function and overrides the status, so an absent one offers no button
// whatever status is passed along.
std::string status(bool present, SkillInstallStatus status) {
    if (!present) return "Missing";
    switch (status) {
        case SkillInstallStatus::missing: return "Not installed";
        case SkillInstallStatus::current: return "Installed";
        case SkillInstallStatus::outdated: return "Update available";
    }
    return "Not installed";
}

Tone tone(bool present, SkillInstallStatus status) {
    if (!present) return Tone::mute;
    if (status == SkillInstallStatus::current) return Tone::green;
    if (status == SkillInstallStatus::outdated) return Tone::warn;
    return Tone::mute;
}

// A current skill still gets a button here, with false as its second value, whereas
// installButton() returns none for it.
std::optional<Button> setupButton(bool present, SkillInstallStatus status) {
    if (!present) return std::nullopt;
    switch (status) {
        case SkillInstallStatus::current: return Button{"Installed", false};
        case SkillInstallStatus::outdated: return Button{"Update", true};
        case SkillInstallStatus::missing: break;
    }
    // Reached for the missing status, and also for a value outside the enum.
    return Button{"Install", true};
}

std::optional<std::string> installButton(bool present, SkillInstallStatus status) {
    if (!present) return std::nullopt;
    if (status == SkillInstallStatus::missing) return "Install";
    if (status == SkillInstallStatus::outdated) return "Update";
    return std::nullopt;
}

bool showsRemove(bool present, SkillInstallStatus status) {
    // An outdated skill can be removed as well as updated.
    return present && status != SkillInstallStatus::missing;
}

}  // namespace qb::SkillRowText
