// Done step; see DoneStep.h.
#include "ui/setup/DoneStep.h"

#include <QVBoxLayout>

#include "app/AppModel.h"
#include "ui/kit/Look.h"
#include "ui/setup/SetupText.h"
#include "ui/setup/SummaryRow.h"
#include "ui/theme/ThemeWidgets.h"

namespace qb::ui {

// Builds the closing summary: a card with one row for each of four hotkeys. The constructor
// creates the rows without chords and ends with refresh, which fills them from the general
// configuration, so the rows must exist by then. refresh can be called again when the
// configuration or a chord's holder changes.
DoneStep::DoneStep(AppModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    setObjectName("doneStep");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    column->addWidget(SetupText::eyebrow(6));
    auto* title = new kit::Label("You are set.", uiFont(28, QFont::Bold), look::ThemeColor::fg, this);
    title->setObjectName("stepTitle");
    column->addWidget(title);
    auto* card = new Card(this);
    card->setObjectName("summary");
    arrange_ = new SummaryRow("Arrange layer", KeycapTint::green, card);
    arrange_->setObjectName("summaryArrange");
    newApp_ = new SummaryRow("New web app", KeycapTint::blue, card);
    newApp_->setObjectName("summaryNewApp");
    agent_ = new SummaryRow("Agent", KeycapTint::violet, card);
    agent_->setObjectName("summaryAgent");
    layouts_ = new SummaryRow("Cycle layouts", KeycapTint::neutral, card);
    layouts_->setObjectName("summaryLayouts");
    for (SummaryRow* row : {arrange_, newApp_, agent_, layouts_}) card->column()->addWidget(row);
    column->addWidget(card);
    refresh();
}

void DoneStep::refresh() {
    const GeneralConfig& general = model_.config().general;
    // Each row gets its chord and the held note for that same chord, so both arguments must name
    // the same field. An empty note means the chord is free.
    arrange_->setChord(general.arrangeLayerHotkey, model_.heldNote(general.arrangeLayerHotkey));
    newApp_->setChord(general.newAppHotkey, model_.heldNote(general.newAppHotkey));
    agent_->setChord(general.agentHotkey, model_.heldNote(general.agentHotkey));
    layouts_->setChord(general.layoutHotkey, model_.heldNote(general.layoutHotkey));
}

}  // namespace qb::ui
