// Banner block; see BannerBlock.h.
#include "ui/settings/BannerBlock.h"

#include <QVBoxLayout>

#include "app/AppModel.h"
#include "ui/forms/SettingsRules.h"
#include "ui/kit/StatusLine.h"

namespace qb::ui {

BannerBlock::BannerBlock(AppModel& model, bool hidingAgentPrompt, QWidget* parent)
    : QWidget(parent), model_(model), hidingAgentPrompt_(hidingAgentPrompt), line_(new kit::StatusLine(this)) {
    setObjectName("bannerBlock");
    line_->setObjectName("banner");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(line_);
    refresh();
}

void BannerBlock::refresh() {
    const auto shown = SettingsRules::bannerLine(model_.banner(), model_.bannerIsSuccess(), hidingAgentPrompt_);
    if (shown) line_->set(shown->ok ? kit::StatusLine::Kind::ok : kit::StatusLine::Kind::err, shown->text);
    setVisible(shown.has_value());
}

}  // namespace qb::ui
