// The once-only launch continuation: login item, web-app upkeep, the permission check and the
// first-run setup window, one main-loop turn after start-up.
#include "app/AppModel.h"

#include "core/paths/QuillbayPaths.h"
#include "core/setup/AccessibilityGrant.h"
#include "core/setup/AccessibilityGrantDisk.h"

namespace qb {

void AppModel::finishLaunch() {
    if (didFinishLaunch_) return;
    didFinishLaunch_ = true;
    if (options_.setupProbe) {
        accessibilityOn_ = false;
        changed();
        show("onboarding");
        return;
    }
    syncLoginItem();
    // Turn by turn: with many web apps, checking every bundle at once would keep the socket
    // and the views waiting for seconds.
    startUpkeep();
    accessibilityOn_ = ports_.accessibility.isProcessTrusted();
    changed();
    const auto lastTrusted = AccessibilityGrantDisk::load(QuillbayPaths::accessibilityGrantFile(folders()));
    // An existing file that cannot be read is no first start: its defaults in memory say setup
    // is not done, the file may well say it is.
    if (!config_.general.onboardingComplete && !diskUnreadable_) {
        show("onboarding");
    } else if (AccessibilityGrant::shouldAskAgain(true, accessibilityOn_, launchedBuild(), lastTrusted)) {
        setRegrantingAccessibility(true);
        show("onboarding");
    }
    rememberAccessibilityGrant();
    startUpdater();
}

}  // namespace qb
