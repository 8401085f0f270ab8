// Keeping the permission state current on every census: the key tap once Input Monitoring is
// granted, and the record of the build that last held window access.
#include "app/AppModel.h"

#include "core/paths/QuillbayPaths.h"
#include "core/setup/AccessibilityGrantDisk.h"

namespace qb {

void AppModel::noteInputMonitoring() {
    if (!hotkeys_.tap().running()) {
        hotkeys_.installHandler();
        hotkeys_.tap().start();
        if (!hotkeys_.tap().running()) {
            if (inputMonitoringOn_) {
                inputMonitoringOn_ = false;
                changed();
            }
            return;
        }
    }
    if (inputMonitoringOn_) return;
    inputMonitoringOn_ = true;
    changed();
    // Leader chords and the layer's bare keys move to the tap now.
    rebind();
}

void AppModel::rememberAccessibilityGrant() {
    // Once the file names this build it is left alone: the census neither reads nor writes
    // it again.
    if (!accessibilityOn_ || grantRecorded_) return;
    const std::string file = QuillbayPaths::accessibilityGrantFile(folders());
    if (AccessibilityGrantDisk::load(file) == launchedBuild()) {
        grantRecorded_ = true;
        return;
    }
    try {
        AccessibilityGrantDisk::save(launchedBuild(), file);
        grantRecorded_ = true;
    } catch (...) {
        // The next census tries again.
    }
}

}  // namespace qb
