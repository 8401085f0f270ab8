// Welcome step; see WelcomeStep.h.
#include "ui/setup/WelcomeStep.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "app/AppModel.h"
#include "ui/kit/Look.h"
#include "ui/setup/ChordHint.h"
#include "ui/setup/SetupText.h"

namespace qb::ui {

using look::ThemeColor;

// Builds the welcome page once and then keeps it current along two paths. refresh() reads the
// three hotkeys from the model and gives each hint its chord with the matching held note.
// paintEvent() calls tintTagline(), which rewrites the tagline when the theme's green has changed,
// and then draws the card's background behind the hints.
WelcomeStep::WelcomeStep(AppModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    setObjectName("welcomeStep");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    column->addWidget(new kit::Label("WELCOME", monoFont(11, QFont::DemiBold), ThemeColor::green));

    // The tagline: three runs in one text, the key phrase in green italics.
    auto* tagline = new QLabel;
    tagline->setObjectName("tagline");
    tagline->setTextFormat(Qt::RichText);
    tagline->setWordWrap(true);
    tagline->setFont(uiFont(28, QFont::Bold));
    tagline_ = tagline;
    // taglineAccent_ is still empty and so differs from the colour's name, which makes this first
    // call set the text before the layout measures the label.
    tintTagline();
    column->addWidget(tagline);
    column->addWidget(new kit::Label("Tile it. Find it. Make it an app.", kit::font(kit::Style::body, QFont::DemiBold),
                                     ThemeColor::fg));
    column->addWidget(SetupText::lead(
        "Quillbay lives in the tray. It makes a standalone app for each site you choose, binds a global hotkey "
        "to any app, and snaps the focused window into a tile."));

    card_ = new QWidget(this);
    card_->setObjectName("hintCard");
    // One hint under the other: three chords of four keys side by side are wider than the step.
    auto* hints = new QVBoxLayout(card_);
    hints->setContentsMargins(16, 16, 16, 16);
    hints->setSpacing(14);
    newApp_ = new ChordHint(KeycapTint::blue, "Make a web app", card_);
    newApp_->setObjectName("hintNewApp");
    arrange_ = new ChordHint(KeycapTint::green, "Enter arrange layer", card_);
    arrange_->setObjectName("hintArrange");
    agent_ = new ChordHint(KeycapTint::violet, "Open your agent", card_);
    agent_->setObjectName("hintAgent");
    hints->addWidget(newApp_);
    hints->addWidget(arrange_);
    hints->addWidget(agent_);
    column->addWidget(card_);
    refresh();
}

void WelcomeStep::refresh() {
    const GeneralConfig& general = model_.config().general;
    // The shown chord and its note come from the same setting, so the strike and the keys cannot
    // refer to different chords.
    newApp_->setChord(general.newAppHotkey, model_.heldNote(general.newAppHotkey));
    arrange_->setChord(general.arrangeLayerHotkey, model_.heldNote(general.arrangeLayerHotkey));
    agent_->setChord(general.agentHotkey, model_.heldNote(general.agentHotkey));
}

void WelcomeStep::tintTagline() {
    // The tagline's colours follow the look; its text is our own, never outside text.
    const QString accent = themeColor(ThemeColor::green, this).name();
    // This runs on each paint, and setPalette() and setText() ask for repaints themselves; without
    // the comparison, painting could keep triggering more painting.
    if (accent != taglineAccent_) {
        taglineAccent_ = accent;
        // The palette colours the plain runs of the text. The middle run takes its green from the
        // HTML, so a new accent means building the text again.
        QPalette palette = tagline_->palette();
        palette.setColor(QPalette::WindowText, themeColor(ThemeColor::fg, this));
        tagline_->setPalette(palette);
        tagline_->setText(
            QStringLiteral("Every window, <span style=\"color:%1; font-style:italic\">one chord</span> away.").arg(accent));
    }
}

void WelcomeStep::paintEvent(QPaintEvent*) {
    // Repainting is what brings a changed look to the tagline, as nothing else calls this after
    // construction.
    tintTagline();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    // card_ only holds and places the hints; its box is drawn here, beneath its children. It is a
    // direct child, so its geometry needs no mapping, and the 0.5 inset keeps the 1 px outline
    // within it.
    box.addRoundedRect(QRectF(card_->geometry()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    p.fillPath(box, themeColor(ThemeColor::panel, this));
    p.setPen(QPen(themeColor(ThemeColor::line, this), 1));
    p.drawPath(box);
}

}  // namespace qb::ui
