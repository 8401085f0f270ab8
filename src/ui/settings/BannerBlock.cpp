// Banner block; see BannerBlock.h.
#include "ui/settings/BannerBlock.h"

#include <QVBoxLayout>

#include "app/AppModel.h"
#include "ui/forms/SettingsRules.h"
#include "ui/theme/ThemeWidgets.h"

namespace qb::ui {

// Turns the model's banner into one status line, or hides the whole widget. Each refresh swaps a
// banner that is not meant for this tab for empty text, then lets SettingsRules::bannerLine settle
// the text and tone. The constructor refreshes once, so the block is right before its owner first
// calls refresh.
BannerBlock::BannerBlock(AppModel& model, SettingsTab tab, bool hidingAgentPrompt, QWidget* parent)
    : QWidget(parent), model_(model), tab_(tab), hidingAgentPrompt_(hidingAgentPrompt), line_(new StatusLine(StatusLine::Kind::ok, "", std::nullopt, this)) {
    setObjectName("bannerBlock");
    line_->setObjectName("banner");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(line_);
    refresh();
}

void BannerBlock::refresh() {
    // Another window's message stays in that window, another tab's on that tab.
    const std::string_view banner = model_.bannerShownInSettingsTab(tab_) ? std::string_view(model_.banner()) : "";
    const auto shown = SettingsRules::bannerLine(banner, model_.bannerIsSuccess(), hidingAgentPrompt_);
    if (shown) line_->set(shown->ok ? StatusLine::Kind::ok : StatusLine::Kind::err, shown->text);
    // When hidden, line_ keeps its previous text; the next banner shown overwrites it.
    setVisible(shown.has_value());
}

}  // namespace qb::ui
