// The Apps tab: the header with "New web app…", every saved web app and app hotkey, and the
// banner.
#pragma once

#include <memory>

#include "ui/kit/ScrollPage.h"
#include "ui/kit/Subscription.h"

namespace qb {
class AppModel;
}

namespace qb::ui {

class BannerBlock;
class SavedShortcutList;

class AppsSettings : public kit::ScrollPage {
public:
    explicit AppsSettings(AppModel& model, QWidget* parent = nullptr);
    ~AppsSettings() override;
    SavedShortcutList* list() const { return list_; }

private:
    void refresh();
    AppModel& model_;
    SavedShortcutList* list_;
    BannerBlock* banner_;
    std::unique_ptr<kit::Subscription<AppModel>> subscription_;
};

}  // namespace qb::ui
