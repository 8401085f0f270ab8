// Shortcut row; see ShortcutRow.h.
#include "ui/settings/ShortcutRow.h"

#include <QHBoxLayout>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/AppModel.h"
#include "core/base/UnicodeText.h"
#include "core/hotkey/HotkeyKeycaps.h"
#include "core/tile/TileSlot.h"
#include "ui/forms/SettingsRules.h"
#include "ui/kit/Look.h"
#include "ui/kit/TextField.h"
#include "ui/theme/Keycaps.h"
#include "ui/theme/SavedAppIcons.h"
#include "ui/theme/SavedAppMark.h"
#include "ui/theme/ThemeWidgets.h"

namespace qb::ui {

using look::ThemeColor;
using kit::qs;
using kit::str;

namespace {

// Shows one saved shortcut as a row with its mark, texts, keycaps and actions, and sends edits to
// the model. row_ is the state behind it all: update() replaces it, showRow() copies it to the
// widgets, and the handlers read it when they run. The warning label and the editor are made when
// first needed. The chord field belongs to the row, not the editor, so Return in it and the
// editor's Save both use its text. Where hotkeyKeycaps() gives nothing for a chord, its raw text
// becomes the one cap.
std::vector<std::string> capsOf(const std::string& chord) {
    std::vector<std::string> caps = hotkeyKeycaps(chord);
    if (caps.empty() && !chord.empty()) caps.push_back(chord);
    return caps;
}

}  // namespace

ShortcutRow::ShortcutRow(AppModel& model, const SavedShortcut& row, int index, QWidget* parent)
    : QWidget(parent), model_(model), row_(row), index_(index) {
    setObjectName(qs("row-" + row.id));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 8, 12, 9);
    column->setSpacing(8);

    summary_ = new QHBoxLayout;
    auto* summary = summary_;
    summary->setSpacing(10);
    // Must stay the first item of the summary: showMark() takes item 0 away and puts the first
    // mark there.
    summary->addSpacing(34);  // the mark goes here
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    name_ = new kit::Label({}, kit::font(kit::Style::body, QFont::DemiBold), ThemeColor::fg, this);
    name_->setObjectName("name");
    detail_ = new kit::Label({}, kit::mono(kit::Style::caption), ThemeColor::mute, this);
    detail_->setObjectName("detail");
    // An ignored width lets a long address or name shrink to the space left over, instead of
    // widening the row and pushing the keycaps out.
    detail_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    name_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    texts->addWidget(name_);
    texts->addWidget(detail_);
    summary->addLayout(texts, 1);
    keycaps_ = new KeycapRow({}, KeycapTint::neutral, KeycapSize::small, this);
    keycaps_->setObjectName("keycaps");
    noHotkey_ = new kit::Label("No hotkey", kit::font(kit::Style::caption), ThemeColor::mute, this);
    noHotkey_->setObjectName("noHotkey");
    tile_ = new TileGlyph(TileSlot::fill, this);
    tile_->setObjectName("tileGlyph");
    summary->addWidget(keycaps_);
    summary->addWidget(noHotkey_);
    summary->addWidget(tile_);
    column->addLayout(summary);

    auto* actions = new QHBoxLayout;
    actions->setSpacing(8);
    auto* open = new ThemeButton("Open", ButtonKind::primary, this);
    open->setObjectName("open");
    hotkeyField_ = new kit::TextField("ctrl+alt+super+x", true, this);
    hotkeyField_->setObjectName("hotkeyField");
    hotkeyField_->setFixedWidth(150);
    auto* edit = new ThemeButton("Edit", ButtonKind::secondary, this);
    edit->setObjectName("edit");
    auto* remove = new ThemeButton("Remove", ButtonKind::destructive, this);
    remove->setObjectName("remove");
    actions->addWidget(open);
    actions->addWidget(hotkeyField_);
    actions->addWidget(edit);
    actions->addWidget(remove);
    actions->addStretch(1);
    column->addLayout(actions);

    connect(open, &QPushButton::clicked, this, [this] { model_.openBundle(row_.bundleIdentifier); });
    connect(hotkeyField_, &QLineEdit::returnPressed, this, [this] {
        // A copy, so the call keeps the row it was made for even if update() replaces row_
        // meanwhile.
        const SavedShortcut row = row_;
        model_.setShortcutHotkey(row, str(hotkeyField_->text()));
    });
    connect(edit, &QPushButton::clicked, this, [this] { toggleEditor(); });
    connect(remove, &QPushButton::clicked, this, [this] { askRemove(); });

    showRow();
}

// Asks isHidden(), not isVisible(), so an open editor still counts as open while the window itself
// is hidden.
bool ShortcutRow::editing() const { return editor_ && !editor_->isHidden(); }

void ShortcutRow::makeEditor() {
    // Made on the first "Edit": a list of hundreds of rows stays light to open.
    editor_ = new QWidget(this);
    editor_->setObjectName("editor");
    auto* fields = new QVBoxLayout(editor_);
    fields->setContentsMargins(0, 0, 0, 0);
    fields->setSpacing(8);
    draftName_ = new kit::TextField("Name", false, editor_);
    draftName_->setObjectName("draftName");
    draftDetail_ = new kit::TextField(row_.kind == SavedShortcutKind::appHotkey ? "App id or app name" : "https://",
                                      false, editor_);
    draftDetail_->setObjectName("draftDetail");
    draftTile_ = new kit::TextField("Tile, such as left-half", false, editor_);
    draftTile_->setObjectName("draftTile");
    fields->addWidget(draftName_);
    fields->addWidget(draftDetail_);
    fields->addWidget(draftTile_);
    auto* saveButton = new ThemeButton("Save", ButtonKind::primary, editor_);
    saveButton->setObjectName("save");
    fields->addWidget(saveButton, 0, Qt::AlignLeft);
    static_cast<QVBoxLayout*>(layout())->addWidget(editor_);
    connect(saveButton, &QPushButton::clicked, this, [this] { save(); });
}

// Brings the row up to date without rebuilding it. Only a changed hotkey clears seeded_, so a new
// name or position leaves a half-typed chord in the field. Drafts in an open editor are not
// refilled either; toggleEditor() does that on the next opening.
void ShortcutRow::update(const SavedShortcut& row, int index) {
    if (row == row_ && index == index_) {
        showHeld();  // the desktop may have taken or freed the chord
        return;
    }
    // Compared before row_ is overwritten; afterwards the two would always be equal.
    const bool hotkeyChanged = row.hotkey != row_.hotkey;
    row_ = row;
    index_ = index;
    if (hotkeyChanged) seeded_ = false;
    showRow();
}

void ShortcutRow::showRow() {
    const bool web = row_.kind == SavedShortcutKind::webApp;
    if (name_->text() != qs(row_.name)) name_->setText(qs(row_.name));
    if (detail_->text() != qs(row_.detail)) detail_->setText(qs(row_.detail));
    detail_->setToolTip(qs(row_.detail));
    showMark();
    // A missing hotkey and an empty one are treated alike: no keycaps, and the "No hotkey" label
    // instead.
    const bool hasHotkey = row_.hotkey && !row_.hotkey->empty();
    keycaps_->setLabels(hasHotkey ? capsOf(*row_.hotkey) : std::vector<std::string>{});
    keycaps_->setVisible(hasHotkey);
    noHotkey_->setVisible(!hasHotkey);
    // A tile name that does not parse gives no slot, and the glyph is hidden just as for a row
    // without a tile.
    const auto slot = row_.tile ? parseTileSlot(*row_.tile) : std::nullopt;
    if (slot) tile_->setSlot(*slot);
    tile_->setVisible(slot.has_value());
    showHeld();
    if (editor_) {
        // An app hotkey has neither a name nor a tile to edit, so its editor keeps just the detail
        // field.
        draftName_->setVisible(web);
        draftTile_->setVisible(web);
    }
    // The chord field follows the stored chord when the row appears and whenever it changes;
    // typing in between is left alone.
    if (!seeded_) {
        hotkeyField_->show(qs(SettingsRules::fieldText(row_.hotkey.value_or(""))));
        seeded_ = true;
    }
}

// Shows the model's note on this row's chord, or hides the label when the note is empty. It runs
// on every update(), even for an unchanged row, because the note can change while the row's data
// stays the same.
void ShortcutRow::showHeld() {
    const std::string note = row_.hotkey ? model_.heldNote(*row_.hotkey) : std::string();
    if (note == shownHeld_) return;
    shownHeld_ = note;
    if (!held_) {
        held_ = new kit::Label({}, kit::font(kit::Style::caption), ThemeColor::warn, this);
        held_->setObjectName("heldWarning");
        // 44 is the mark's 34 plus the summary's spacing of 10.
        held_->setContentsMargins(44, 0, 0, 0);  // under the name, past the mark
        // Index 1 puts the label between the summary and the action buttons, whether or not the
        // editor exists at the end of the column.
        static_cast<QVBoxLayout*>(layout())->insertWidget(1, held_);
    }
    held_->setText(qs(note));
    held_->setVisible(!note.empty());
}

// Makes a new mark only when the icon paths, the name or the index differ from those of the
// current one. The paths are compared, not the files' contents.
void ShortcutRow::showMark() {
    std::vector<std::string> icon = savedAppIconFiles(model_.folders(), row_.iconPath, row_.bundleIdentifier, row_.name);
    // An installed app's own icon, from its desktop entry, after its files.
    if (row_.icon) icon.push_back(*row_.icon);
    if (mark_ && icon == markIcon_ && row_.name == markName_ && index_ == markIndex_) return;
    markIcon_ = icon;
    markName_ = row_.name;
    markIndex_ = index_;
    auto* mark = new SavedAppMark(row_.name, icon, index_, 34, this);
    mark->setObjectName("mark");
    if (mark_) {
        summary_->replaceWidget(mark_, mark);
        delete mark_;
    } else {
        // The first time, item 0 is still the constructor's spacer; takeAt() hands over ownership,
        // so it is deleted here.
        delete summary_->takeAt(0);
        summary_->insertWidget(0, mark);
    }
    mark_ = mark;
}

void ShortcutRow::toggleEditor() {
    if (editing()) {
        editor_->hide();
        return;
    }
    if (!editor_) makeEditor();
    draftName_->setVisible(row_.kind == SavedShortcutKind::webApp);
    draftTile_->setVisible(row_.kind == SavedShortcutKind::webApp);
    // Every opening starts from the stored row, so text left by an edit closed without saving is
    // dropped.
    const auto drafts = SettingsRules::drafts(row_);
    draftName_->setText(qs(drafts.name));
    draftDetail_->setText(qs(drafts.detail));
    draftTile_->setText(qs(drafts.tile));
    editor_->show();
}

void ShortcutRow::askRemove() {
    // One question at a time: a second press while it is open does nothing.
    if (confirm_) return;
    confirm_ = new QMessageBox(QMessageBox::Warning, qs(SettingsRules::removeTitle(row_)),
                               qs(SettingsRules::removeTitle(row_)), QMessageBox::NoButton, this);
    confirm_->setObjectName("removeConfirmation");
    // The text is shown literally, so markup in a saved name is not interpreted.
    confirm_->setTextFormat(Qt::PlainText);
    confirm_->setInformativeText(qs(SettingsRules::removeMessage(row_)));
    auto* yes = confirm_->addButton("Remove", QMessageBox::DestructiveRole);
    yes->setObjectName("confirmRemove");
    auto* no = confirm_->addButton("Cancel", QMessageBox::RejectRole);
    no->setObjectName("cancelRemove");
    // Return picks Cancel, so removal takes a deliberate choice.
    confirm_->setDefaultButton(no);
    confirm_->setAttribute(Qt::WA_DeleteOnClose);
    // Fixed when the question opens: what gets removed is the shortcut it named, even if update()
    // changes row_ before the answer.
    const SavedShortcut row = row_;
    connect(confirm_, &QMessageBox::finished, this, [this, yes, row] {
        const bool removing = confirm_ && confirm_->clickedButton() == yes;
        // Cleared before the model call, as the dialog deletes itself on closing and the next
        // press of Remove must be able to ask again.
        confirm_ = nullptr;
        if (!removing) return;
        // An app hotkey is identified by its chord and a web app by its slug; a row without the
        // one it needs removes nothing.
        if (row.kind == SavedShortcutKind::appHotkey) {
            if (row.hotkey) model_.unsetHotkey(*row.hotkey);
        } else if (row.slug) {
            model_.removeApp(*row.slug);
        }
    });
    // open() returns at once; the answer arrives through the finished handler.
    confirm_->open();
}

// Writes the editor's drafts and the chord field in one go. An app hotkey is replaced under its
// old chord, a web app is saved under its slug, and a row lacking that key returns early with the
// editor left open.
void ShortcutRow::save() {
    const SavedShortcut row = row_;
    // The banner afterwards tells this save's outcome, not an earlier one's.
    model_.setBanner({});
    if (row.kind == SavedShortcutKind::appHotkey) {
        if (!row.hotkey) return;
        const std::string chord(UnicodeText::trimmed(str(hotkeyField_->text())));
        if (!chord.empty()) {
            // Before the first "Edit" there is no draft field to read, so the target stays the
            // row's bundle identifier.
            model_.replaceNativeHotkey(*row.hotkey, chord, editor_ ? str(draftDetail_->text()) : row.bundleIdentifier);
        } else {
            // A chord field left blank, or holding only spaces, removes the app hotkey altogether.
            model_.unsetHotkey(*row.hotkey);
        }
    } else {
        if (!row.slug) return;
        model_.saveWebApp(*row.slug, str(draftName_->text()), str(draftDetail_->text()), str(draftTile_->text()),
                          str(hotkeyField_->text()));
    }
    // An empty banner counts as success. After a refusal the editor stays open with the typed
    // text, ready to be corrected.
    const bool failed = !model_.banner().empty() && !model_.bannerIsSuccess();
    if (!failed && editor_) editor_->hide();
}

// Draws the card's rule for this row; the child widgets paint themselves.
void ShortcutRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    Card::paintRowRule(p, this);
}

}  // namespace qb::ui
