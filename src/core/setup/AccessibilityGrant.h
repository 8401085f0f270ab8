// The rule for asking again for the window-access permission after the app was rebuilt. The
// controller applies it at launch; the grant file itself is AccessibilityGrantDisk.
#pragma once

#include <optional>
#include <string>

namespace qb::AccessibilityGrant {

// True only when setup is complete, the app is not trusted and the recorded build is missing
// or differs from the current one (the permission was lost with an update).
bool shouldAskAgain(bool onboardingComplete, bool trusted, const std::string& currentBuild,
                    const std::optional<std::string>& lastTrustedBuild);

}  // namespace qb::AccessibilityGrant
