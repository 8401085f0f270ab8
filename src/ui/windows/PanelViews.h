// The content of each app panel by window id: Settings, the first-run setup window and the
// new-web-app form. The panel host asks for it when it makes a panel.
#pragma once

#include <string>

class QWidget;

namespace qb {
class AppModel;
}

namespace qb::ui {

// A new view for "settings", "onboarding" or "new-app"; nullptr for any other id.
QWidget* makePanelView(const std::string& windowId, AppModel& model);

}  // namespace qb::ui
