// Tiling tab; see TilingSettings.h.
#include "ui/settings/TilingSettings.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "app/AppModel.h"
#include "core/config/TileGapPreset.h"
#include "core/hotkey/HotkeyKeycaps.h"
#include "core/query/ChordNotes.h"
#include "core/tile/TileKeys.h"
#include "ui/kit/Look.h"
#include "ui/settings/BannerBlock.h"
#include "ui/kit/Segmented.h"
#include "ui/kit/Switch.h"
#include "ui/settings/WindowStyleCard.h"
#include "ui/theme/ThemeWidgets.h"

namespace qb::ui {

using look::ThemeColor;
using kit::qs;

using kit::caption;

namespace {

// ": hold Ctrl, Alt and Super, then the key", from the modifiers of the focus-left chord in
// force; nothing when it has none to hold (a leader chord).
std::string heldModifiers(const GeneralConfig& general) {
    // Stays empty when no resolved chord has the id focus_left; the size test below then returns
    // an empty string.
    std::vector<std::string> caps;
    for (const ResolvedTileChord& row : TileKeys::resolved(general.tileHotkeys)) {
        if (row.id == "focus_left") caps = hotkeyKeycaps(row.chord);
    }
    // A chord needs at least one modifier cap and one key cap to give something to hold, and a
    // leader chord is pressed in sequence, not held.
    if (caps.size() < 2 || caps.front() == "Leader") return "";
    // The last cap is the key itself; what remains are the modifiers.
    caps.pop_back();
    std::string named = caps.front();
    // The last name is joined with "and", earlier ones with commas. With Ctrl, Alt, Super left, i
    // = 1 adds ", Alt" and i = 2 adds " and Super". A single modifier skips the loop and stands
    // alone.
    for (std::size_t i = 1; i < caps.size(); ++i) named += (i + 1 == caps.size() ? " and " : ", ") + caps[i];
    return ": hold " + named + ", then the key";
}

}  // namespace

// Builds the tab top to bottom, then keeps it equal to the model. Each setting control follows one
// path: copy the current general settings, change one field, hand the whole copy to setGeneral(),
// then call refresh(). refresh() reads everything back from the model, so the widgets show what is
// in force, not what was clicked. The same refresh() is also the subscription's callback, so it
// must work at any time after construction.
TilingSettings::TilingSettings(AppModel& model, QWidget* parent)
    : kit::ScrollPage(14, QMargins(20, 20, 20, 20), parent), model_(model) {
    setObjectName("tilingSettings");
    column()->addWidget(new kit::Label("Window style", kit::font(kit::Style::headline), ThemeColor::fg));
    column()->addWidget(caption("For web app windows. Other apps keep their own title bar."));
    auto* cards = new QHBoxLayout;
    cards->setSpacing(12);
    slim_ = new WindowStyleCard(true, "Slim bar", "Name, page, and hotkey.");
    slim_->setObjectName("styleSlim");
    standard_ = new WindowStyleCard(false, "Standard", "Normal title bar.");
    standard_->setObjectName("styleStandard");
    cards->addWidget(slim_, 1);
    cards->addWidget(standard_, 1);
    column()->addLayout(cards);
    // Shared by both cards. The copy is taken at click time, so other general settings changed
    // since the tab was built are kept. The lambda is itself copied into each connection, as this
    // local ends with the constructor.
    const auto choose = [this](WindowChrome chrome) {
        GeneralConfig general = model_.config().general;
        general.windowChrome = chrome;
        model_.setGeneral(general);
        // Needed even when the choice is unchanged: the cards are checkable, so clicking the
        // selected one unchecks it, and this restores its mark and outline.
        refresh();
    };
    connect(slim_, &QAbstractButton::clicked, this, [choose] { choose(WindowChrome::slim); });
    connect(standard_, &QAbstractButton::clicked, this, [choose] { choose(WindowChrome::standard); });

    column()->addSpacing(4);
    column()->addWidget(new kit::Label("Gaps between tiles", kit::font(kit::Style::headline), ThemeColor::fg));
    column()->addWidget(caption("Space between windows and around the edges."));
    QStringList titles;
    // The segments are added in the order of allTileGapPresets, and both the pick handler and
    // refresh() rely on a segment's index being its index in that array.
    for (TileGapPreset preset : allTileGapPresets) titles << qs(title(preset));
    gap_ = new kit::Segmented(titles);
    gap_->setObjectName("gapPicker");
    gap_->setAccessibleName("Gaps between tiles");
    column()->addWidget(gap_);
    gap_->onPicked([this](int index) {
        GeneralConfig general = model_.config().general;
        // The setting stores the gap as points, not as a preset, so refresh() has to map the
        // number back to a segment.
        general.tileGap = points(allTileGapPresets[static_cast<std::size_t>(index)]);
        model_.setGeneral(general);
        refresh();
    });

    animate_ = new kit::Switch("Animate window moves");
    animate_->setObjectName("animateTiles");
    autoTile_ = new kit::Switch("Tile new windows that have no rule");
    autoTile_->setObjectName("autoTile");
    column()->addWidget(animate_);
    column()->addWidget(autoTile_);
    // Connected to clicked, which Qt does not emit for setChecked(). When refresh() sets the
    // switch, no new write is started.
    connect(animate_, &QAbstractButton::clicked, this, [this](bool on) {
        GeneralConfig general = model_.config().general;
        general.animateTiles = on;
        model_.setGeneral(general);
        refresh();
    });
    connect(autoTile_, &QAbstractButton::clicked, this, [this](bool on) {
        GeneralConfig general = model_.config().general;
        general.autoTile = on;
        model_.setGeneral(general);
        refresh();
    });

    // Created empty; refresh() writes the text, since it depends on the chords in force and on
    // those held elsewhere.
    chords_ = caption({});
    chords_->setObjectName("tileChordsNote");
    column()->addWidget(chords_);
    access_ = new kit::Label({}, kit::font(kit::Style::caption), ThemeColor::green);
    access_->setObjectName("accessibilityStatus");
    column()->addWidget(access_);
    allow_ = new ThemeButton("Check window access", ButtonKind::secondary);
    allow_->setObjectName("allowAccessibility");
    column()->addWidget(allow_, 0, Qt::AlignLeft);
    connect(allow_, &QPushButton::clicked, this, [this] {
        // Asks whether window access is granted now, without any prompt; on this desktop
        // there is no settings pane to open, so only the answer is taken.
        model_.openAccessibilitySettings();
        refresh();
    });
    // What this tab's controls answer (a refused write) shows here, under them.
    banner_ = new BannerBlock(model_, SettingsTab::tiling, false);
    column()->addWidget(banner_);
    column()->addStretch(1);
    // Fills the widgets once before subscribing. All the pointers refresh() uses, banner_
    // included, have to be set by now.
    refresh();
    // The callback captures this, so the subscription is a member. It is destroyed before the
    // QWidget base deletes the child widgets that refresh() touches.
    subscription_ = std::make_unique<kit::Subscription<AppModel>>(model_, [this] { refresh(); });
}

TilingSettings::~TilingSettings() = default;

void TilingSettings::refresh() {
    const GeneralConfig& general = model_.config().general;
    slim_->setSelected(general.windowChrome == WindowChrome::slim);
    // Tests for "not slim" rather than for standard, so exactly one card is selected whatever the
    // stored value.
    standard_->setSelected(general.windowChrome != WindowChrome::slim);
    // A stored gap need not equal a preset's points; the nearest preset is shown selected and the
    // stored number is left as it is.
    const TileGapPreset preset = nearestTileGapPreset(general.tileGap);
    for (std::size_t i = 0; i < allTileGapPresets.size(); ++i) {
        if (allTileGapPresets[i] == preset) gap_->setSelected(static_cast<int>(i));
    }
    animate_->setChecked(general.animateTiles);
    autoTile_->setChecked(general.autoTile);
    const bool on = model_.accessibilityOn();
    ChordNotes::Held held;
    // ChordNotes takes the held chords in canonical text form, so they are converted once and
    // passed to both notes below.
    for (const HotkeyChord& chord : model_.heldChords()) held.push_back(chord.canonical());
    // heldModifiers() brings its own colon and no full stop, so the sentence reads well both ways:
    // "work any time: hold Ctrl, Alt and Super, then the key." or just "work any time."
    std::string text = "Tile chords work any time" + heldModifiers(general) + ". Shift moves the window. " +
                       ChordNotes::layoutCycling(general, held) + " " + ChordNotes::arrangeLayer(general, held) +
                       " While it is on, arrows or HJKL move focus, 1 through 6 apply layouts, F fills the "
                       "screen, ] and [ move between displays, and Return or Esc leaves.";
    // Every chord in force the desktop (or another Quillbay) holds, named: the sentence above
    // names only a few.
    if (!model_.heldChords().empty()) text += " " + model_.heldSentence();
    chords_->setText(qs(text));
    access_->setText(on ? "Window access is on." : "Window access is off. Start a window manager to move windows.");
    access_->setRole(on ? ThemeColor::green : ThemeColor::warn);
    allow_->setText(on ? "Window access is on" : "Check window access");
    // Once access is on the button serves as a status label and cannot be clicked; it becomes
    // clickable again if a later refresh finds access off.
    allow_->setEnabled(!on);
    allow_->updateGeometry();
    banner_->refresh();
}

}  // namespace qb::ui
