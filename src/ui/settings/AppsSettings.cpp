// Apps tab; see AppsSettings.h.
#include "ui/settings/AppsSettings.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "app/AppModel.h"
#include "ui/kit/Look.h"
#include "ui/settings/BannerBlock.h"
#include "ui/settings/SavedShortcutList.h"
#include "ui/theme/ThemeWidgets.h"

namespace qb::ui {

using look::ThemeColor;

// Builds a page from a header, a saved-shortcut list and a banner, then keeps the last two current
// by passing each model notification on to their own refresh methods. The header shows no model
// data, so refresh leaves it alone. The button asks the model to show "new-app" and changes
// nothing here. The subscription is made last because refresh uses list_ and banner_ without a
// null check.
AppsSettings::AppsSettings(AppModel& model, QWidget* parent)
    : kit::ScrollPage(12, QMargins(20, 20, 20, 20), parent), model_(model) {
    setObjectName("appsSettings");
    auto* header = new QHBoxLayout;
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(new kit::Label("Your apps", kit::font(kit::Style::headline), ThemeColor::fg));
    auto* caption = new kit::Label("Web apps and app hotkeys from your config, whether or not they are open.",
                                   kit::font(kit::Style::caption), ThemeColor::mute);
    caption->setWrapping(true);
    titles->addWidget(caption);
    // Stretch 1 gives the titles all spare width, so the button keeps its own size at the right
    // edge.
    header->addLayout(titles, 1);
    auto* add = new ThemeButton("New web app\u2026", ButtonKind::primary);
    add->setObjectName("newWebApp");
    header->addWidget(add, 0, Qt::AlignTop);
    column()->addLayout(header);
    connect(add, &QPushButton::clicked, this, [this] { model_.show("new-app"); });

    list_ = new SavedShortcutList(model_,
                                  "No web apps or app hotkeys yet. Add a site and Quillbay will give it a launcher icon "
                                  "and its own cookies.");
    column()->addWidget(list_);
    banner_ = new BannerBlock(model_, SettingsTab::apps, false);
    column()->addWidget(banner_);
    column()->addStretch(1);
    subscription_ = std::make_unique<kit::Subscription<AppModel>>(model_, [this] { refresh(); });
}

// The subscription member is destroyed before the base class deletes the child widgets its
// callback uses.
AppsSettings::~AppsSettings() = default;

void AppsSettings::refresh() {
    list_->refresh();
    banner_->refresh();
}

}  // namespace qb::ui
