// Agents tab; see AgentSettings.h.
#include "ui/settings/AgentSettings.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>

#include "app/AppModel.h"
#include "core/paths/QuillbayPaths.h"
#include "core/query/ChordNotes.h"
#include "ui/forms/AgentStepChoices.h"
#include "core/base/UnicodeText.h"
#include "core/hotkey/HotkeyKeycaps.h"
#include "core/setup/LinuxTerminals.h"
#include "core/shell/ShellQuote.h"
#include "ui/forms/SettingsRules.h"
#include "ui/kit/Look.h"
#include "ui/kit/Picker.h"
#include "ui/kit/Switch.h"
#include "ui/kit/TextField.h"
#include "ui/settings/BannerBlock.h"
#include "ui/settings/SkillFolderRow.h"
#include "ui/theme/Keycaps.h"
#include "ui/theme/ThemeWidgets.h"

namespace qb::ui {

using look::ThemeColor;
using kit::qs;
using kit::str;

// Builds the widgets once and leaves what depends on the config to refresh(). The signals are
// connected next, then refresh() fills the tab, and only then does it listen to the model.
AgentSettings::AgentSettings(AppModel& model, QWidget* parent)
    : kit::ScrollPage(12, QMargins(20, 20, 20, 20), parent), model_(model) {
    setObjectName("agentSettings");
    auto* card = new Card;
    card->setObjectName("agentCard");
    auto* inner = new QWidget(card);
    card->column()->addWidget(inner);
    auto* body = new QVBoxLayout(inner);
    body->setContentsMargins(14, 14, 14, 14);
    body->setSpacing(12);

    auto* top = new QHBoxLayout;
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(new kit::Label("Agent hotkey", kit::font(kit::Style::headline), ThemeColor::fg));
    auto* about = new kit::Label(
        qs("Opens your command in the terminal you choose, in " +
           AgentStepText::homeRelative(QuillbayPaths::configDirectory(model_.folders()), model_.home()) +
           ". The command is stored as separate arguments."),
        kit::font(kit::Style::caption), ThemeColor::mute);
    about->setWrapping(true);
    titles->addWidget(about);
    top->addLayout(titles, 1);
    chord_ = new KeycapRow({}, KeycapTint::violet, KeycapSize::small);
    chord_->setObjectName("agentChord");
    top->addWidget(chord_, 0, Qt::AlignTop);
    // The title is hidden on screen, but refresh() still sets it, and the accessible name with it,
    // so a screen reader can tell which chord the switch enables.
    enabled_ = new kit::Switch({});
    enabled_->setTitleHidden(true);
    enabled_->setObjectName("agentEnabled");
    top->addWidget(enabled_, 0, Qt::AlignTop);
    body->addLayout(top);
    held_ = new kit::Label({}, kit::font(kit::Style::caption), ThemeColor::warn);
    held_->setObjectName("agentChordHeld");
    held_->hide();
    body->addWidget(held_);

    // The text is fixed here; refresh() only shows or hides the line.
    error_ = new StatusLine(StatusLine::Kind::ok, "");
    error_->setObjectName("agentError");
    error_->set(StatusLine::Kind::err, std::string(SettingsRules::agentNotice));
    body->addWidget(error_);

    auto* fields = new QHBoxLayout;
    fields->setSpacing(12);
    command_ = new kit::TextField("Command, such as agent", true);
    command_->setObjectName("agentCommand");
    // The setup's picker: the terminals installed here, the default named after the app it opens.
    terminal_ = new kit::Picker("Terminal");
    terminal_->setObjectName("terminal");
    // Looked up once, when the tab is built: a terminal installed later is offered only by a tab
    // built after that.
    installedTerminals_ = LinuxTerminals::installedHere(model_.folders());
    // The first entry of the table is the default terminal; its app name stays empty when the
    // model finds none.
    defaultTerminalApp_ = model_.terminalName(LinuxTerminals::table().front().desktopId).value_or("");
    // As tall as the Command field, so the two titles and fields line up.
    terminal_->setMinimumHeight(command_->sizeHint().height());
    fields->addLayout(kit::labelled("Command", command_), 1);
    fields->addLayout(kit::labelled("Terminal", terminal_), 1);
    body->addLayout(fields);
    column()->addWidget(card);

    auto* skillsHeader = new QHBoxLayout;
    skillsHeader->addWidget(new kit::Label("Skill folders", kit::font(kit::Style::headline), ThemeColor::fg));
    skillsHeader->addStretch(1);
    auto* installAll = new ThemeButton("Install all", ButtonKind::primary);
    installAll->setObjectName("installAll");
    skillsHeader->addWidget(installAll);
    column()->addLayout(skillsHeader);
    skills_ = new Card;
    skills_->setObjectName("skillList");
    column()->addWidget(skills_);

    auto* addRow = new QHBoxLayout;
    folder_ = new kit::TextField("Another skill folder", false);
    folder_->setObjectName("skillFolder");
    add_ = new ThemeButton("Add", ButtonKind::primary);
    add_->setObjectName("addFolder");
    addRow->addWidget(folder_, 1);
    addRow->addWidget(add_);
    column()->addLayout(addRow);
    banner_ = new BannerBlock(model_, SettingsTab::agents, true);
    column()->addWidget(banner_);
    // Takes up the spare height, so the content stays at the top of the page.
    column()->addStretch(1);

    // Each keystroke in the Command field stores its words; the field keeps the text as typed
    // while it means the stored words, and shows them quoted when they change otherwise (the
    // tab opened, config.toml edited by hand).
    connect(command_, &QLineEdit::textEdited, this, [this](const QString& text) {
        // setGeneral() takes the whole section, so the current one is copied and a single field
        // changed; the other settings go back as they were.
        GeneralConfig general = model_.config().general;
        general.agentCommand = ShellQuote::split(str(text));
        model_.setGeneral(general);
    });
    // The explicit refresh puts the picker back on the stored terminal even when the model refuses
    // the choice without reporting a change.
    terminal_->onPicked([this](const std::string& id) {
        model_.setAgentTerminal(id);
        refresh();
    });
    // clicked comes from the user, not from setChecked(), so refresh() can set the switch without
    // writing the config again. The refresh afterwards turns the switch back if the change was not
    // stored.
    connect(enabled_, &QAbstractButton::clicked, this, [this](bool on) {
        GeneralConfig general = model_.config().general;
        general.agentHotkeyEnabled = on;
        model_.setGeneral(general);
        refresh();
    });
    connect(installAll, &QPushButton::clicked, this, [this] { model_.installPresentSkills(); });
    // textChanged rather than textEdited, since the clear() after an add must turn the button off
    // again too. A text of blanks alone does not enable it.
    connect(folder_, &QLineEdit::textChanged, this,
            [this](const QString& text) { add_->setEnabled(!UnicodeText::trimmed(str(text)).empty()); });
    // The field starts empty and has sent no change yet, so the button's first state is set by
    // hand.
    add_->setEnabled(false);
    connect(add_, &QPushButton::clicked, this, [this] {
        const std::string folder = str(folder_->text());
        model_.addCustomSkillFolder(folder);
        folder_->clear();
    });

    // refresh() touches nearly every widget made above, so it and the subscription come last; a
    // change reported earlier would meet null or unset pointers.
    refresh();
    subscription_ = std::make_unique<kit::Subscription<AppModel>>(model_, [this] { refresh(); });
}

AgentSettings::~AgentSettings() = default;

// Brings the widgets in line with the model. It runs at construction, on each change of the model
// and after a pick or a switch click, so it has to bear being repeated while the user is typing.
void AgentSettings::refresh() {
    const GeneralConfig& general = model_.config().general;
    std::vector<std::string> caps = hotkeyKeycaps(general.agentHotkey);
    // A chord that yields no keycaps is shown raw on a single cap; an empty chord shows none.
    if (caps.empty() && !general.agentHotkey.empty()) caps.push_back(general.agentHotkey);
    chord_->setLabels(std::move(caps));
    enabled_->setChecked(general.agentHotkeyEnabled);
    const std::string heldNote = model_.heldNote(general.agentHotkey);
    held_->setText(qs(heldNote));
    // A held chord matters only while the hotkey is on, so the note stays hidden when it is off.
    held_->setVisible(general.agentHotkeyEnabled && !heldNote.empty());
    const QString enable = qs("Enable " + ChordNotes::shown(general.agentHotkey));
    enabled_->setText(enable);
    enabled_->setAccessibleName(enable);
    error_->setVisible(SettingsRules::showsAgentError(general));
    // Compares words, not text. Typing "agent " with a trailing blank still means the one stored
    // word, so the field is left alone; rewriting it would drop the blank before the next word
    // could be typed.
    if (ShellQuote::split(str(command_->text())) != general.agentCommand) {
        command_->show(qs(ShellQuote::command(general.agentCommand)));
    }
    // The picker shows the stored terminal: a refused write snaps it back. One it does not offer
    // (an edit of config.toml) is offered as the setup offers it.
    if (terminal_->findData(qs(general.terminalBundleIdentifier)) < 0) {
        // The first refresh comes here as well: the picker has no choices yet, so the stored
        // terminal is not found and the list gets filled. Later refreshes rebuild it only for a
        // terminal that is not in it.
        const AgentStepChoices choices = AgentStepChoices::load(general, {}, installedTerminals_, defaultTerminalApp_);
        std::vector<kit::Picker::Choice> offered;
        for (const SetupTerminal& terminal : choices.terminals) offered.push_back({terminal.name, terminal.bundleIdentifier});
        terminal_->setChoices(offered);
        terminal_->select(choices.terminalSelection);
    } else {
        terminal_->select(general.terminalBundleIdentifier);
    }
    refreshSkills();
    banner_->refresh();
}

// Asks for the skills at every show, so the list does not stay as it was when the tab was built.
void AgentSettings::showEvent(QShowEvent* event) {
    kit::ScrollPage::showEvent(event);
    model_.refreshSkills();  // a change comes back through refresh()
}

// Matches the model's rows with the widgets already there. From widgets A, B and rows B, C: B
// keeps its widget, C gets a new one, A is left over and removed, and the card is laid out again
// as B, C.
void AgentSettings::refreshSkills() {
    const std::vector<SkillRow>& rows = model_.skills();
    // Rows are keyed by folder and position among equal folders; a row keeps its widget while
    // that key stays.
    std::vector<SkillFolderRow*> next;
    // A copy in which each widget taken is set to null, so a second row with the same folder gets
    // the next widget and not the same one. skillRows_ itself stays as it was for the comparison
    // below.
    std::vector<SkillFolderRow*> spare = skillRows_;
    for (const SkillRow& row : rows) {
        auto same = std::find_if(spare.begin(), spare.end(),
                                 [&](SkillFolderRow* w) { return w && w->row().folder == row.folder; });
        SkillFolderRow* widget = nullptr;
        if (same != spare.end()) {
            widget = *same;
            *same = nullptr;
            // A row whose data is unchanged is not touched.
            if (!(widget->row() == row)) widget->update(row);
        } else {
            // The card is the parent and so owns the new row; the row joins the layout further
            // down.
            widget = new SkillFolderRow(model_, row, skills_);
            widget->setObjectName(qs("skill-" + row.folder));
        }
        next.push_back(widget);
    }
    // What is still in spare has no row any more. It is hidden at once but deleted from the event
    // loop, in case this call came from one of the row's own handlers.
    for (SkillFolderRow* gone : spare) {
        if (!gone) continue;
        skills_->column()->removeWidget(gone);
        gone->hide();
        gone->deleteLater();
    }
    // Differs when a row was added, removed or moved. addWidget() appends, so all rows are taken
    // out first and put back in the new order; removing one not yet in the layout does nothing.
    if (next != skillRows_) {
        for (SkillFolderRow* w : next) skills_->column()->removeWidget(w);
        for (SkillFolderRow* w : next) {
            skills_->column()->addWidget(w);
            // A child made after its parent was shown starts out hidden.
            w->show();
        }
    }
    skillRows_ = std::move(next);
    // Without rows the card would be an empty frame, so it is hidden.
    skills_->setVisible(!skillRows_.empty());
}

}  // namespace qb::ui
