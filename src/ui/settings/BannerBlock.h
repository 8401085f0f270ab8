// The controller's banner at the foot of a settings tab: nothing for an empty banner, for one
// written on another tab (and, where the tab shows its own notice, for the agent prompt); else
// one status line, ok in the success tone and err otherwise.
#pragma once

#include <QWidget>

#include "app/SettingsTab.h"

namespace qb {
class AppModel;
}

namespace qb::ui {

class StatusLine;
class BannerBlock : public QWidget {
public:
    BannerBlock(AppModel& model, SettingsTab tab, bool hidingAgentPrompt, QWidget* parent = nullptr);
    // Reads the banner again; the owning tab calls it on every change of the controller.
    void refresh();
    StatusLine* line() const { return line_; }

private:
    AppModel& model_;
    SettingsTab tab_;
    bool hidingAgentPrompt_;
    StatusLine* line_;
};

}  // namespace qb::ui
