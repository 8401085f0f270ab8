// The settings window's root: the strip of five tab buttons, a hairline, and the selected tab's
// page below. The selected tab is the controller's, so others can open the window on a tab.
// Ctrl+Tab and Ctrl+Page Down go to the next tab, Ctrl+Shift+Tab and Ctrl+Page Up to the
// previous one, round the strip, wherever the keyboard is in the window.
#pragma once

#include <QWidget>

#include <array>
#include <memory>

#include "app/SettingsTab.h"
#include "ui/kit/Subscription.h"

class QVBoxLayout;

namespace qb {
class AppModel;
}

namespace qb::ui {

class SettingsTabButton;

class SettingsView : public QWidget {
public:
    explicit SettingsView(AppModel& model, QWidget* parent = nullptr);
    ~SettingsView() override;
    // The window's size where the screen has room for it; on a smaller one the tab's page
    // scrolls under the tab strip.
    QSize sizeHint() const override;
    SettingsTab shownTab() const { return shown_; }
    QWidget* page() const { return page_; }

private:
    void refresh();
    void showTab(SettingsTab tab);
    // The tab `step` places after (or before) the selected one, round the strip.
    void stepTab(int step);

    AppModel& model_;
    std::array<SettingsTabButton*, 5> buttons_{};
    QVBoxLayout* layout_ = nullptr;
    QWidget* page_ = nullptr;
    SettingsTab shown_ = SettingsTab::apps;
    std::unique_ptr<kit::Subscription<AppModel>> subscription_;
};

// The page of a tab, made afresh each time the tab is shown.
QWidget* makeSettingsPage(SettingsTab tab, AppModel& model);

}  // namespace qb::ui
