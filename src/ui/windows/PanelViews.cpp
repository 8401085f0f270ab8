// Panel contents; see PanelViews.h.
#include "ui/windows/PanelViews.h"

#include "app/AppModel.h"
#include "app/UIProbe.h"
#include "ui/newapp/NewAppView.h"
#include "ui/settings/SettingsView.h"
#include "ui/setup/OnboardingView.h"

namespace qb::ui {

// The match is exact, and an unknown id gives null, which the caller must check. The view has no
// parent yet, so the caller also takes ownership.
QWidget* makePanelView(const std::string& windowId, AppModel& model) {
    if (windowId == "settings") return new SettingsView(model);
    if (windowId == "onboarding") return new OnboardingView(model, UIProbe::setupStep());
    if (windowId == "new-app") return new NewAppView(model);
    return nullptr;
}

}  // namespace qb::ui
