// Agent-hotkey step; see AgentHotkeyStep.h.
#include "ui/setup/AgentHotkeyStep.h"

#include <QVBoxLayout>

#include "app/AppModel.h"
#include "core/paths/QuillbayPaths.h"
#include "core/query/ChordNotes.h"
#include "ui/kit/Look.h"
#include "ui/kit/Picker.h"
#include "ui/kit/TextField.h"
#include "ui/setup/AgentChoiceRow.h"
#include "ui/setup/ChordHint.h"
#include "ui/setup/SetupText.h"
#include "ui/theme/Keycaps.h"
#include "ui/theme/StruckChord.h"
#include "ui/theme/ThemeWidgets.h"

namespace qb::ui {

using kit::qs;

// Builds the step that picks what the agent hotkey runs: a found agent or a typed command, and a
// terminal. The controls are filled from choices_, which the caller owns, and their handlers write
// each pick straight back into it, so it must outlive this widget. showSelection then derives the
// row marks and the command field's visibility from choices_. refresh is separate: it follows the
// configuration for the chord, its held state and the lead sentence, and leaves the choices alone.
AgentHotkeyStep::AgentHotkeyStep(AppModel& model, AgentStepChoices& choices, QWidget* parent)
    : QWidget(parent), model_(model), choices_(choices) {
    setObjectName("agentHotkeyStep");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    column->addWidget(SetupText::eyebrow(5));
    column->addWidget(SetupText::title("Your agent, one chord away."));
    chord_ = new KeycapRow({}, KeycapTint::violet, KeycapSize::regular);
    chord_->setObjectName("agentChord");
    struck_ = new StruckChord(chord_, false, this);
    struck_->setStruck(false);
    column->addWidget(struck_, 0, Qt::AlignLeft);
    lead_ = SetupText::lead({});
    column->addWidget(lead_);
    column->addWidget(kit::fieldTitle("Agent command"));

    if (!choices_.agents.empty()) {
        auto* card = new Card(this);
        card->setObjectName("agentList");
        for (const SetupAgent& agent : choices_.agents) {
            auto* row = new AgentChoiceRow(qs(AgentStepText::fileName(agent.command)),
                                           qs(AgentStepText::foundDetail(agent.command, model_.home())), card);
            row->setObjectName(qs("agent-" + agent.name));
            // The handler keeps its own copy, so a click does not depend on the agent's entry
            // staying in place.
            const std::string command = agent.command;
            connect(row, &QAbstractButton::clicked, this, [this, command] {
                choices_.agentSelection = command;
                showSelection();
            });
            card->column()->addWidget(row);
            rows_.push_back(row);
        }
        auto* custom = new AgentChoiceRow("Custom command", {}, card);
        custom->setObjectName("agent-custom");
        connect(custom, &QAbstractButton::clicked, this, [this] {
            // One field holds either an agent's command or this ID, so picking the custom row
            // replaces the earlier agent pick. The typed command is kept apart in customCommand.
            choices_.agentSelection = std::string(SetupChoices::customAgentID);
            showSelection();
        });
        card->column()->addWidget(custom);
        // The custom row has to come last: showSelection recognises it by its index, equal to the
        // number of agents.
        rows_.push_back(custom);
        column->addWidget(card);
    } else {
        auto* none = new kit::Label("No agent command was found. Type one, or skip.", kit::font(kit::Style::caption),
                                    look::ThemeColor::mute, this);
        none->setObjectName("noAgent");
        column->addWidget(none);
    }
    custom_ = new kit::TextField("Command, such as agent", true, this);
    custom_->setObjectName("customCommand");
    custom_->setText(qs(choices_.customCommand));
    // textEdited reports typing only, not setText, so filling the field from code does not write
    // back.
    connect(custom_, &QLineEdit::textEdited, this,
            [this](const QString& text) { choices_.customCommand = kit::str(text); });
    column->addWidget(custom_);

    column->addWidget(kit::fieldTitle("Terminal"));
    terminal_ = new kit::Picker("Terminal", this);
    terminal_->setObjectName("terminalPicker");
    std::vector<kit::Picker::Choice> terminals;
    for (const SetupTerminal& terminal : choices_.terminals) terminals.push_back({terminal.name, terminal.bundleIdentifier});
    terminal_->setChoices(terminals);
    terminal_->select(choices_.terminalSelection);
    terminal_->onPicked([this](const std::string& id) { choices_.terminalSelection = id; });
    column->addWidget(terminal_, 0, Qt::AlignLeft);
    // Under the picker: which terminals were found here; nothing when none was.
    const std::string detected = choices_.detectedCaption();
    if (!detected.empty()) {
        auto* caption = new kit::Label(qs(detected), kit::font(kit::Style::caption), look::ThemeColor::mute, this);
        caption->setObjectName("detectedTerminals");
        caption->setWrapping(true);
        column->addWidget(caption);
    }
    showSelection();
    refresh();
}

void AgentHotkeyStep::refresh() {
    const GeneralConfig& general = model_.config().general;
    chord_->setLabels(keycapLabels(general.agentHotkey));
    // An empty note means the chord is free. Otherwise the chord is struck through and the note
    // joins the lead.
    const std::string heldNote = model_.heldNote(general.agentHotkey);
    struck_->setStruck(!heldNote.empty());
    std::string lead = ChordNotes::shown(general.agentHotkey) + " opens your command in the terminal you choose, with "
                       "the working directory set to " +
                       AgentStepText::homeRelative(QuillbayPaths::configDirectory(model_.folders()), model_.home()) + ".";
    if (!heldNote.empty()) lead += " " + heldNote + " Pick another in Settings \u203A Hotkeys.";
    lead_->setText(qs(lead));
}

void AgentHotkeyStep::showSelection() {
    // With two agents, rows 0 and 1 compare their commands with the selection and row 2 is the
    // custom one. Testing for the custom index first keeps agents[2] from being read. With no
    // agents there are no rows and the loop does nothing.
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const bool custom = i == choices_.agents.size();
        rows_[i]->setSelected(custom ? choices_.customSelected()
                                     : choices_.agentSelection == choices_.agents[i].command);
    }
    // Hiding the field leaves its text and customCommand untouched, so a typed command is still
    // there when the field shows again.
    custom_->setVisible(choices_.showsCommandField());
}

}  // namespace qb::ui
