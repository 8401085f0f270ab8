// Settings window root; see SettingsView.h.
#include "ui/settings/SettingsView.h"

#include <QHBoxLayout>
#include <QShortcut>
#include <QVBoxLayout>

#include "app/AppModel.h"
#include "ui/kit/Look.h"
#include "ui/kit/Surface.h"
#include "ui/settings/AgentSettings.h"
#include "ui/settings/AppsSettings.h"
#include "ui/settings/GeneralSettings.h"
#include "ui/settings/HotkeySettings.h"
#include "ui/settings/SettingsTabButton.h"
#include "ui/settings/TilingSettings.h"
#include "ui/theme/ThemeWidgets.h"

namespace qb::ui {

// Builds the tab strip and swaps the page under it to follow the model's selected tab. Clicks and
// key shortcuts only write the tab to the model; the subscription then calls refresh(), which
// calls showTab() when the tab differs from the one shown. This way a change made elsewhere takes
// the same path. A new page has no parent until showTab() adds it to the layout, and a tab value
// outside the enum gets the Apps page.
QWidget* makeSettingsPage(SettingsTab tab, AppModel& model) {
    switch (tab) {
        case SettingsTab::apps: return new AppsSettings(model);
        case SettingsTab::hotkeys: return new HotkeySettings(model);
        case SettingsTab::tiling: return new TilingSettings(model);
        case SettingsTab::agents: return new AgentSettings(model);
        case SettingsTab::general: return new GeneralSettings(model);
    }
    return new AppsSettings(model);
}

SettingsView::SettingsView(AppModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    setObjectName("settingsView");
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);

    auto* strip = new kit::Surface(look::ThemeColor::chrome);
    strip->setObjectName("tabStrip");
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 16, 0, 8);
    row->setSpacing(4);
    row->addStretch(1);
    for (std::size_t i = 0; i < allSettingsTabs.size(); ++i) {
        const SettingsTab tab = allSettingsTabs[i];
        auto* button = new SettingsTabButton(tab, strip);
        connect(button, &QAbstractButton::clicked, this, [this, tab] {
            // Pressing the selected tab again changes nothing.
            if (model_.settingsTab() != tab) model_.setSettingsTab(tab);
            // A click on a checkable button flips its state, so pressing the selected tab would
            // uncheck it; this puts the state back to what the model says. The lookup needs each
            // tab's enum value to equal its position in allSettingsTabs.
            buttons_[static_cast<std::size_t>(tab)]->setChecked(model_.settingsTab() == tab);
        });
        buttons_[i] = button;
        row->addWidget(button);
    }
    row->addStretch(1);
    layout_->addWidget(strip);
    layout_->addWidget(hairline(this));

    // Shortcuts, not key presses: the fields and buttons of a page would take the press first.
    // Qt names Shift+Tab Backtab.
    const std::pair<QKeyCombination, int> tabKeys[] = {
        {Qt::CTRL | Qt::Key_Tab, 1},
        {Qt::CTRL | Qt::Key_PageDown, 1},
        {Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab, -1},
        {Qt::CTRL | Qt::SHIFT | Qt::Key_Tab, -1},
        {Qt::CTRL | Qt::Key_PageUp, -1},
    };
    for (const auto& [keys, step] : tabKeys) {
        auto* shortcut = new QShortcut(QKeySequence(keys), this);
        shortcut->setContext(Qt::WindowShortcut);
        // The init capture gives the lambda its own copy; C++17 does not allow capturing a
        // structured binding by name.
        connect(shortcut, &QShortcut::activated, this, [this, step = step] { stepTab(step); });
    }

    // Needs the whole buttons_ array filled, since showTab() dereferences every entry.
    showTab(model_.settingsTab());
    subscription_ = std::make_unique<kit::Subscription<AppModel>>(model_, [this] { refresh(); });
}

void SettingsView::stepTab(int step) {
    const int count = static_cast<int>(allSettingsTabs.size());
    // The added count keeps the remainder from going negative: from tab 0 with step -1 of 5, -1 %
    // 5 is -1, plus 5 is 4, the last tab. From tab 4 with step 1 it gives 0.
    const int index = ((static_cast<int>(model_.settingsTab()) + step) % count + count) % count;
    model_.setSettingsTab(allSettingsTabs[static_cast<std::size_t>(index)]);
    // The keyboard stays in the strip, on the tab now selected, as in a tab bar.
    buttons_[static_cast<std::size_t>(index)]->setFocus(Qt::TabFocusReason);
}

// subscription_ goes with the members, before QWidget deletes the page and the buttons.
SettingsView::~SettingsView() = default;

QSize SettingsView::sizeHint() const { return {720, 620}; }

void SettingsView::refresh() {
    if (model_.settingsTab() != shown_) showTab(model_.settingsTab());
}

void SettingsView::showTab(SettingsTab tab) {
    shown_ = tab;
    for (SettingsTabButton* button : buttons_) button->setChecked(button->tab() == tab);
    if (page_) {
        layout_->removeWidget(page_);
        page_->hide();
        // Deleted later rather than now, because the tab change may have started in one of this
        // page's own widgets, whose handler is still running.
        page_->deleteLater();
    }
    page_ = makeSettingsPage(tab, model_);
    layout_->addWidget(page_, 1);
}

}  // namespace qb::ui
