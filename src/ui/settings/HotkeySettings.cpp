// Hotkeys tab; see HotkeySettings.h.
#include "ui/settings/HotkeySettings.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>

#include "app/AppModel.h"
#include "core/query/ChordNotes.h"
#include "core/tile/TileKeys.h"
#include "ui/kit/Look.h"
#include "ui/kit/TextField.h"
#include "ui/settings/BannerBlock.h"
#include "ui/settings/HotkeyDraft.h"
#include "ui/settings/SavedShortcutList.h"
#include "ui/theme/ThemeWidgets.h"

namespace qb::ui {

using look::ThemeColor;
using kit::qs;
using GeneralChord = SettingsRules::GeneralChord;

using kit::caption;

namespace {

// Names the chords in force, so a rebound layout chord reads as bound.
QString aboutText(const GeneralConfig& general) {
    // The std::string wrapper lets + join the literals. The closing part comes from the config
    // passed in, so the text has to be built again when the config changes.
    return qs("Modifiers are ctrl, alt, shift, and super; " + std::string(ChordNotes::modifierKeys) +
              " leader+e means tap the leader key, then e. Quillbay will not take chords your desktop already "
              "uses. Tile chords work any time. " + ChordNotes::layoutCycling(general));
}

}  // namespace

// Creates a draft row for each built-in chord and each tile binding, and files them in general_ by
// chord and in bindings_ by id. Later model changes reach these same widgets through refresh,
// which adds no rows. Aligning and the held warnings walk both maps, so they come after both
// loops, and the subscription comes last.
HotkeySettings::HotkeySettings(AppModel& model, QWidget* parent)
    : kit::ScrollPage(12, QMargins(20, 20, 20, 20), parent), model_(model) {
    setObjectName("hotkeySettings");
    column()->addWidget(new kit::Label("Global hotkeys", kit::font(kit::Style::headline), ThemeColor::fg));
    about_ = caption(aboutText(model_.config().general));
    about_->setObjectName("hotkeysNote");
    column()->addWidget(about_);
    list_ = new SavedShortcutList(model_, "No web apps or app hotkeys yet.");
    column()->addWidget(list_);

    auto* add = new QHBoxLayout;
    chord_ = new kit::TextField("ctrl+alt+super+e", true);
    chord_->setObjectName("addChord");
    target_ = new kit::TextField("App name or app id", false);
    target_->setObjectName("addTarget");
    set_ = new ThemeButton("Set", ButtonKind::primary);
    set_->setObjectName("addSet");
    add->addWidget(chord_, 1);
    add->addWidget(target_, 1);
    add->addWidget(set_);
    column()->addLayout(add);
    // Tests only for emptiness, so a single space in each field is enough to enable the button.
    const auto enableSet = [this] { set_->setEnabled(!chord_->text().isEmpty() && !target_->text().isEmpty()); };
    connect(chord_, &QLineEdit::textChanged, this, enableSet);
    connect(target_, &QLineEdit::textChanged, this, enableSet);
    // No textChanged signal has fired yet; this call disables the button while both fields start
    // empty.
    enableSet();
    connect(set_, &QPushButton::clicked, this, &HotkeySettings::addHotkey);
    // Return reaches addHotkey even while the button is disabled, so addHotkey checks the button's
    // state itself.
    connect(chord_, &QLineEdit::returnPressed, this, &HotkeySettings::addHotkey);
    connect(target_, &QLineEdit::returnPressed, this, &HotkeySettings::addHotkey);

    auto* builtIn = new QVBoxLayout;
    builtIn->setSpacing(8);
    const GeneralConfig& general = model_.config().general;
    for (GeneralChord chord : {GeneralChord::arrangeLayer, GeneralChord::newApp, GeneralChord::layout,
                               GeneralChord::leader}) {
        auto* draft = new HotkeyDraft(qs(SettingsRules::title(chord)), SettingsRules::value(general, chord), 120,
                                      [this, chord](const std::string& text) {
                                          // Reads the config when the chord is committed, not when
                                          // the row is built, so changes saved through other rows
                                          // in the meantime are kept.
                                          model_.setGeneral(
                                              SettingsRules::withChord(model_.config().general, chord, text));
                                          return refusal();
                                      });
        draft->setObjectName(qs("general-" + std::string(SettingsRules::title(chord))));
        general_[chord] = draft;
        builtIn->addWidget(draft);
    }
    column()->addLayout(builtIn);

    column()->addSpacing(8);
    column()->addWidget(new kit::Label("Arrange layer keys", kit::font(kit::Style::headline), ThemeColor::fg));
    column()->addWidget(caption("These work any time. While the arrange layer is on, the bare key still works. "
                                "Press Return in a field to save it."));
    auto* keys = new QVBoxLayout;
    keys->setSpacing(8);
    for (const ResolvedTileChord& binding : TileKeys::resolved(general.tileHotkeys)) {
        // The callback outlives the loop variable, so it captures its own copy of the id.
        const std::string id = binding.id;
        auto* draft = new HotkeyDraft(qs(binding.title), binding.chord, 168, [this, id](const std::string& text) {
            model_.setGeneral(SettingsRules::withTileHotkey(model_.config().general, id, text));
            return refusal();
        });
        draft->setObjectName(qs("binding-" + id));
        keys->addWidget(draft);
        auto* note = caption(qs(ChordNotes::bindingNote(general, binding).value_or("")));
        note->setObjectName(qs("note-" + id));
        // 168 is the title width given to the draft above. The left margin of 174 matches the one
        // the draft uses for its own warning and refusal, so all three start at the same place.
        note->setContentsMargins(168 + 6, 0, 0, 0);
        note->setVisible(binding.note.has_value());
        keys->addWidget(note);
        bindings_[id] = {draft, note};
    }
    column()->addLayout(keys);
    column()->addWidget(caption("Press Return in a built-in field to save it."));
    banner_ = new BannerBlock(model_, SettingsTab::hotkeys, false);
    column()->addWidget(banner_);
    column()->addStretch(1);
    // Set only now, so the previews drawn while the drafts were being built did not trigger an
    // alignment over half-filled maps. The alignPreviews call below makes up for those.
    for (auto& [chord, draft] : general_) draft->onPreviewChanged = [this] { alignPreviews(); };
    for (auto& [id, binding] : bindings_) binding.draft->onPreviewChanged = [this] { alignPreviews(); };
    alignPreviews();
    showHeld();
    subscription_ = std::make_unique<kit::Subscription<AppModel>>(model_, [this] { refresh(); });
}

HotkeySettings::~HotkeySettings() = default;

void HotkeySettings::addHotkey() {
    if (!set_->isEnabled()) return;
    const std::string chord = kit::str(chord_->text());
    const std::string target = kit::str(target_->text());
    model_.setNativeHotkey(chord, target);
    // Clearing emits textChanged, which disables the Set button again. Both texts were copied out
    // before this.
    chord_->clear();
    target_->clear();
}

// Reads the outcome of a commit from the model's banner: an empty or success banner means the text
// was stored, and other text is the reason it was refused. It must run straight after setGeneral,
// before something else changes the banner. HotkeyDraft::commit shows the returned text and puts
// the chord in force back into the field.
std::optional<std::string> HotkeySettings::refusal() const {
    if (model_.banner().empty() || model_.bannerIsSuccess()) return std::nullopt;
    return model_.banner();
}

// Gives null for an id without a row. The draft stays owned by the page's widgets, so the caller
// must not delete it.
HotkeyDraft* HotkeySettings::binding(const std::string& id) const {
    const auto found = bindings_.find(id);
    return found == bindings_.end() ? nullptr : found->second.draft;
}

// Brings the existing rows in line with the config. It is fine to run while someone is typing,
// because setValue leaves the field's text alone.
void HotkeySettings::refresh() {
    list_->refresh();
    const GeneralConfig& general = model_.config().general;
    const QString about = aboutText(general);
    if (about_->text() != about) about_->setText(about);
    for (auto& [chord, draft] : general_) draft->setValue(SettingsRules::value(general, chord));
    for (const ResolvedTileChord& binding : TileKeys::resolved(general.tileHotkeys)) {
        const auto found = bindings_.find(binding.id);
        // Rows are made only in the constructor, so an id that had none then is passed over.
        if (found == bindings_.end()) continue;
        found->second.draft->setValue(binding.chord);
        const std::optional<std::string> text = ChordNotes::bindingNote(general, binding);
        const QString note = qs(text.value_or(""));
        if (found->second.note->text() != note) found->second.note->setText(note);
        found->second.note->setVisible(text.has_value());
    }
    showHeld();
    banner_->refresh();
}

// Needs two passes, since the widest preview is known only after every row has been measured. With
// needs of 90, 150 and 0, each column becomes 150; with 90 and 0, setPreviewWidth raises both to
// its minimum of 124. Because the width is measured afresh, the columns also shrink once a long
// chord is gone. setPreviewWidth does not call onPreviewChanged, so this cannot call itself in a
// loop.
void HotkeySettings::alignPreviews() {
    int width = 0;
    for (const auto& [chord, draft] : general_) width = std::max(width, draft->previewWidth());
    for (const auto& [id, binding] : bindings_) width = std::max(width, binding.draft->previewWidth());
    for (const auto& [chord, draft] : general_) draft->setPreviewWidth(width);
    for (const auto& [id, binding] : bindings_) binding.draft->setPreviewWidth(width);
}

// Asks the model for a note on the chord now in force in each row, not on text still being typed.
// An empty note hides the row's warning line, so a warning goes away once its chord is free or
// rebound.
void HotkeySettings::showHeld() {
    const GeneralConfig& general = model_.config().general;
    const auto warning = [this](const std::string& chord) {
        return qs(model_.heldNote(chord));
    };
    // The leader key is a key name, never grabbed as a chord.
    for (auto& [chord, draft] : general_) {
        // The empty QString keeps the leader row's warning line hidden.
        draft->setWarning(chord == GeneralChord::leader ? QString() : warning(SettingsRules::value(general, chord)));
    }
    for (const ResolvedTileChord& binding : TileKeys::resolved(general.tileHotkeys)) {
        if (auto found = bindings_.find(binding.id); found != bindings_.end()) {
            found->second.draft->setWarning(warning(binding.chord));
        }
    }
}

}  // namespace qb::ui
