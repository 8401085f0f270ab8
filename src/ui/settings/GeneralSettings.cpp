// General tab; see GeneralSettings.h.
#include "ui/settings/GeneralSettings.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "app/AppModel.h"
#include "core/base/QuillbayVersion.h"
#include "ui/kit/Look.h"
#include "ui/kit/Switch.h"
#include "ui/settings/BannerBlock.h"
#include "ui/theme/ThemeWidgets.h"

namespace qb::ui {

using look::ThemeColor;

// Shows four flags of the general config as switches, followed by the version, an update button
// and the banner. A click writes one changed flag to the model, and refresh reads the config back
// into the switches, so the config decides what they show. The first refresh runs after every
// switch and the banner exist, and the subscription then repeats it on model notifications.
GeneralSettings::GeneralSettings(AppModel& model, QWidget* parent)
    : kit::ScrollPage(12, QMargins(20, 20, 20, 20), parent), model_(model) {
    setObjectName("generalSettings");
    column()->addWidget(new kit::Label("General", kit::font(kit::Style::headline), ThemeColor::fg));
    // The member pointer names the flag a switch edits, so one click handler serves all four. Each
    // call also appends its switch to the column, which makes the call order the display order.
    const auto toggle = [this](const char* title, const char* name, bool GeneralConfig::*field) {
        auto* sw = new kit::Switch(title);
        sw->setObjectName(name);
        column()->addWidget(sw);
        // Uses clicked, which setChecked does not emit, so refresh can set the switches without
        // writing to the config again.
        connect(sw, &QAbstractButton::clicked, this, [this, field](bool on) {
            // Copies the whole config at click time, so the other fields go back with their
            // current values.
            GeneralConfig general = model_.config().general;
            general.*field = on;
            model_.setGeneral(general);
            // If the model kept the old value, this puts the switch back to it.
            refresh();
        });
        return sw;
    };
    login_ = toggle("Launch at login", "launchAtLogin", &GeneralConfig::launchAtLogin);
    updates_ = toggle("Automatically check for updates", "checkForUpdates", &GeneralConfig::checkForUpdates);
    cycle_ = toggle("Cycle windows when the app is already focused", "cycleWindows", &GeneralConfig::cycleWindows);
    hide_ = toggle("Hide the app when the hotkey repeats", "hideOnRepeat", &GeneralConfig::hideOnRepeat);

    auto* version = new QHBoxLayout;
    version->addWidget(new kit::Label("Version", kit::font(kit::Style::body), ThemeColor::fg));
    version->addStretch(1);
    auto* value = new kit::Label(kit::qs(QuillbayVersion::current), kit::font(kit::Style::body), ThemeColor::mute);
    value->setObjectName("version");
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    version->addWidget(value);
    column()->addLayout(version);
    auto* note = new kit::Label(
        "When automatic checks are on, Quillbay looks for an update once a day. That check sends only the app "
        "version.",
        kit::font(kit::Style::caption), ThemeColor::mute);
    note->setWrapping(true);
    column()->addWidget(note);
    auto* check = new ThemeButton("Check for Updates\u2026", ButtonKind::secondary);
    check->setObjectName("checkForUpdatesNow");
    column()->addWidget(check, 0, Qt::AlignLeft);
    connect(check, &QPushButton::clicked, this, [this] {
        // No updater in the setup-screen probe mode: the button does nothing there.
        if (UpdateChecker* updater = model_.prepareUpdater()) updater->checkForUpdates();
    });
    banner_ = new BannerBlock(model_, SettingsTab::general, false);
    column()->addWidget(banner_);
    column()->addStretch(1);
    refresh();
    subscription_ = std::make_unique<kit::Subscription<AppModel>>(model_, [this] { refresh(); });
}

GeneralSettings::~GeneralSettings() = default;

// Expects the switches and the banner to exist. The update switch shows the stored flag combined
// with the feed: a stored true without a feed reads as off, and the stored flag itself is left as
// it was.
void GeneralSettings::refresh() {
    const GeneralConfig& general = model_.config().general;
    login_->setChecked(general.launchAtLogin);
    // A build without a feed never checks: the switch shows that and cannot be turned on.
    updates_->setChecked(general.checkForUpdates && model_.hasUpdateFeed());
    updates_->setEnabled(model_.hasUpdateFeed());
    cycle_->setChecked(general.cycleWindows);
    hide_->setChecked(general.hideOnRepeat);
    banner_->refresh();
}

}  // namespace qb::ui
