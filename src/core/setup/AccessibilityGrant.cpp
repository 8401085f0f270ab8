// Re-grant decision; see AccessibilityGrant.h.
#include "core/setup/AccessibilityGrant.h"

namespace qb::AccessibilityGrant {

bool shouldAskAgain(bool onboardingComplete, bool trusted, const std::string& currentBuild,
                    const std::optional<std::string>& lastTrustedBuild) {
    if (!onboardingComplete || trusted) return false;
    // A missing record counts as a changed build. With "b7" recorded, running "b8" gives true and
    // running "b7" gives false.
    return !lastTrustedBuild || *lastTrustedBuild != currentBuild;
}

}  // namespace qb::AccessibilityGrant
