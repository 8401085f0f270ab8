// The two ways the setup window ends itself: setup finished, or the Accessibility grant
// renewed. Both close the window when it is open.
#include "app/AppModel.h"

namespace qb {

void AppModel::finishOnboarding() {
    completeOnboarding();
    if (const auto handle = panel(onboardingWindow)) ports_.panels.close(*handle);
}

void AppModel::finishAccessibilityRegrant() {
    rememberAccessibilityGrant();
    setRegrantingAccessibility(false);
    if (const auto handle = panel(onboardingWindow)) ports_.panels.close(*handle);
}

}  // namespace qb
