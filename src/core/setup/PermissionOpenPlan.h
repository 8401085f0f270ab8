// What a button that opens the system settings for a permission does.
#pragma once

namespace qb {

struct PermissionOpenPlan {
    bool opensSettings = false;              // open the settings pane
    bool placesSetupBesideSettings = false;  // then move the setup window beside it

    // Always both steps, whether or not the permission is already granted: the user asked to see it.
    static PermissionOpenPlan opening(bool alreadyGranted) {
        (void)alreadyGranted;
        return {true, true};
    }

    friend bool operator==(const PermissionOpenPlan&, const PermissionOpenPlan&) = default;
};

}  // namespace qb
