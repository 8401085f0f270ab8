// The Tiling tab: the web-app window style, the gap between tiles, animation and auto-tiling,
// the tile chord help and the Accessibility status. Every control writes one general setting;
// what a write answers shows at the foot of the tab.
#pragma once

#include <memory>

#include "ui/kit/ScrollPage.h"
#include "ui/kit/Subscription.h"

namespace qb {
class AppModel;
}

namespace qb::ui::kit {
class Label;
class Segmented;
class Switch;
}  // namespace qb::ui::kit

namespace qb::ui {

class BannerBlock;
class ThemeButton;
class WindowStyleCard;

class TilingSettings : public kit::ScrollPage {
public:
    explicit TilingSettings(AppModel& model, QWidget* parent = nullptr);
    ~TilingSettings() override;

private:
    void refresh();
    AppModel& model_;
    WindowStyleCard* slim_;
    WindowStyleCard* standard_;
    kit::Segmented* gap_;
    kit::Switch* animate_;
    kit::Switch* autoTile_;
    kit::Label* chords_;
    kit::Label* access_;
    ThemeButton* allow_;
    BannerBlock* banner_;
    std::unique_ptr<kit::Subscription<AppModel>> subscription_;
};

}  // namespace qb::ui
