// The General tab: launch at login, update checks, window cycling and hiding, the version, and
// a button that checks for updates now.
#pragma once

#include <memory>

#include "ui/kit/ScrollPage.h"
#include "ui/kit/Subscription.h"

namespace qb {
class AppModel;
}

namespace qb::ui::kit {
class Switch;
}

namespace qb::ui {

class BannerBlock;

class GeneralSettings : public kit::ScrollPage {
public:
    explicit GeneralSettings(AppModel& model, QWidget* parent = nullptr);
    ~GeneralSettings() override;

private:
    void refresh();
    AppModel& model_;
    kit::Switch* login_;
    kit::Switch* updates_;
    kit::Switch* cycle_;
    kit::Switch* hide_;
    BannerBlock* banner_;
    std::unique_ptr<kit::Subscription<AppModel>> subscription_;
};

}  // namespace qb::ui
