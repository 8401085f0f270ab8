// New-web-app form; see NewAppView.h.
#include "ui/newapp/NewAppView.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "app/AppModel.h"
#include "ui/chrome/ChromeContainer.h"
#include "core/paths/HomeRelative.h"
#include "core/paths/QuillbayPaths.h"
#include "core/tile/TileSlot.h"
#include "ui/forms/AgentStepChoices.h"
#include "ui/forms/NewAppRequest.h"
#include "ui/kit/Look.h"
#include "ui/kit/ScrollPage.h"
#include "ui/kit/TextField.h"
#include "ui/theme/Keycaps.h"
#include "ui/theme/ThemeWidgets.h"

namespace qb::ui {

using look::ThemeColor;
using kit::qs;
using kit::str;

// The header badge: the monogram on a blue rounded square.
class NewAppView::Badge : public QWidget {
public:
    explicit Badge(QWidget* parent) : QWidget(parent) { setFixedSize(44, 44); }
    // Written from outside by the name field's handler, which must call update() itself. "W" shows
    // until the name is first edited.
    QString mark = "W";

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(0, 0, 44, 44), 10, 10);
        p.fillPath(path, themeColor(ThemeColor::blue, this));
        p.setPen(themeColor(ThemeColor::onAccent, this));
        p.setFont(uiFont(18, QFont::Bold));
        p.drawText(rect(), Qt::AlignCenter, mark);
    }
};

NewAppView::NewAppView(AppModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    setObjectName("newAppView");
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    // The page holds the header, the fields and the status lines, and takes the spare height
    // through its stretch of 1.
    page_ = new kit::ScrollPage(14, QMargins(24, 18, 24, 14), this);
    outer->addWidget(page_, 1);
    QVBoxLayout* column = page_->column();

    // A widget of its own, so that showEvent can shift the header and leave the fields where they
    // are.
    header_ = new QWidget(this);
    auto* header = new QHBoxLayout(header_);
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(12);
    badge_ = new Badge(this);
    badge_->setObjectName("badge");
    header->addWidget(badge_, 0, Qt::AlignTop);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(new kit::Label("New web app", kit::font(kit::Style::title2, QFont::Bold), ThemeColor::fg));
    auto* lead = new kit::Label(
        qs("Quillbay builds a small app in " +
           AgentStepText::homeRelative(QuillbayPaths::appsDirectory(model_.folders()), model_.home()) +
           ". It gets its own icon, launcher entry, and cookies."),
        kit::font(kit::Style::caption), ThemeColor::mute);
    lead->setWrapping(true);
    titles->addWidget(lead);
    header->addLayout(titles, 1);
    column->addWidget(header_);

    url_ = new kit::TextField("https://", true);
    url_->setObjectName("address");
    name_ = new kit::TextField("Name", true);
    name_->setObjectName("name");
    column->addLayout(kit::labelled("Address", url_));
    column->addLayout(kit::labelled("Name", name_));

    auto* pair = new QHBoxLayout;
    pair->setSpacing(12);
    hotkey_ = new kit::TextField("ctrl+alt+super+m", true);
    hotkey_->setObjectName("hotkey");
    tile_ = new kit::TextField("left-half", true);
    tile_->setObjectName("tile");
    auto* hotkeyColumn = kit::labelled("Hotkey", hotkey_);
    // Starts without labels; showPreviews() fills it and hides it while the hotkey text gives no
    // keycaps.
    hotkeyPreview_ = new KeycapRow({}, KeycapTint::blue, KeycapSize::small);
    hotkeyPreview_->setObjectName("hotkeyPreview");
    hotkeyColumn->addWidget(hotkeyPreview_);
    hotkeyColumn->addStretch(1);
    auto* tileColumn = kit::labelled("Tile", tile_);
    tilePreview_ = new QWidget;
    tilePreview_->setObjectName("tilePreview");
    auto* tileRow = new QHBoxLayout(tilePreview_);
    tileRow->setContentsMargins(0, 0, 0, 0);
    tileRow->setSpacing(6);
    // The slot here is a placeholder: the preview stays hidden until the tile text names a slot.
    tileGlyph_ = new TileGlyph(TileSlot::fill, tilePreview_);
    tileName_ = new kit::Label({}, kit::mono(kit::Style::caption), ThemeColor::mute, tilePreview_);
    tileName_->setObjectName("tileName");
    tileRow->addWidget(tileGlyph_);
    tileRow->addWidget(tileName_);
    tileRow->addStretch(1);
    tileColumn->addWidget(tilePreview_);
    tileColumn->addStretch(1);
    pair->addLayout(hotkeyColumn, 1);
    pair->addLayout(tileColumn, 1);
    column->addLayout(pair);

    // Two separate lines: added_ holds the answer to a successful add, banner_ the controller's
    // message. They are filled in different places, add() and refresh().
    added_ = new StatusLine(StatusLine::Kind::ok, "");
    added_->setObjectName("added");
    added_->hide();
    banner_ = new StatusLine(StatusLine::Kind::ok, "");
    banner_->setObjectName("banner");
    banner_->hide();
    column->addWidget(added_);
    column->addWidget(banner_);

    column->addStretch(1);

    // The button stays in sight below the page, which scrolls on a screen too short for it.
    auto* buttons = new QHBoxLayout;
    // Kept so that heightForWidth() can count the row's margins.
    footer_ = buttons;
    buttons->setContentsMargins(24, 0, 24, 24);
    buttons->addStretch(1);
    addButton_ = new ThemeButton("Add app", ButtonKind::primary);
    addButton_->setObjectName("addApp");
    // Qt presses a default button by itself only inside a QDialog; in this widget keyPressEvent
    // does it.
    addButton_->setDefault(true);
    buttons->addWidget(addButton_);
    outer->addLayout(buttons);

    connect(addButton_, &QPushButton::clicked, this, [this] { add(); });
    // Of the four fields the address alone decides whether the button is enabled. The signal also
    // comes from clear(), so emptying the form after an add goes through here too.
    connect(url_, &QLineEdit::textChanged, this, [this] { updateButton(); });
    connect(name_, &QLineEdit::textChanged, this, [this] {
        badge_->mark = qs(NewAppRequest::mark(str(name_->text())));
        badge_->update();
    });
    connect(hotkey_, &QLineEdit::textChanged, this, [this] { showPreviews(); });
    connect(tile_, &QLineEdit::textChanged, this, [this] { showPreviews(); });

    // The fields start empty and have sent no textChanged yet, so the first state is set by hand.
    // The subscription comes last, when everything refresh() touches exists.
    showPreviews();
    updateButton();
    refresh();
    // Declared as the last member, the subscription is the first one destroyed, while the members
    // its callback uses still exist.
    subscription_ = std::make_unique<kit::Subscription<AppModel>>(model_, [this] { refresh(); });
}

NewAppView::~NewAppView() { *alive_ = false; }

int NewAppView::heightForWidth(int width) const {
    // The page's column at that width, with room for the two lines an add answers with, so the
    // answer does not make the page scroll; then the button's row.
    const QWidget* column = page_->widget();
    // The height depends on the width because the lead text wraps: a narrower form needs more
    // lines.
    int height = column->hasHeightForWidth() ? column->heightForWidth(width) : column->sizeHint().height();
    // Room is added just while the line is hidden; once it shows, the column's own height includes
    // it. A throwaway StatusLine with sample texts does the measuring: if it is 36 high and the
    // spacing is 14, the form asks for 50 pixels more.
    if (added_->isHidden()) {
        const StatusLine answer(StatusLine::Kind::ok, "Added", "~/.local/share");
        height += answer.sizeHint().height() + page_->column()->spacing();
    }
    const QMargins footer = footer_->contentsMargins();
    return height + addButton_->sizeHint().height() + footer.top() + footer.bottom();
}

QSize NewAppView::sizeHint() const { return {formWidth, heightForWidth(formWidth)}; }

void NewAppView::showEvent(QShowEvent* event) {
    // The header moves clear of the panel's window buttons while they show.
    if (!shifted_ && window() != this) {
        // The shift is applied once. While the view is its own window the flag stays unset, so a
        // later show inside a panel still gets it.
        shifted_ = true;
        PanelLeadingShift::apply(header_);
    }
    // The form opens ready for the address: what the user types first lands in it. Later shows
    // (the open form brought to the front) keep the field the user was in.
    if (!focusedOnce_) {
        // Set on the first show and not reset, which is what leaves the focus alone on later ones.
        focusedOnce_ = true;
        url_->setFocus(Qt::OtherFocusReason);
    }
    QWidget::showEvent(event);
}

void NewAppView::keyPressEvent(QKeyEvent* event) {
    // "Add app" is the form's default button: Return presses it while it is enabled.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // A line edit lets Return through to its parent, which is how the key gets here from a
        // field. It is accepted even when the button is disabled, so it goes no further up.
        if (addButton_->isEnabled()) add();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Depends on busy_ and on the address, so this must run after either changes.
void NewAppView::updateButton() { addButton_->setEnabled(!busy_ && NewAppRequest::canAdd(str(url_->text()))); }

void NewAppView::showPreviews() {
    auto caps = NewAppRequest::hotkeyPreview(str(hotkey_->text()));
    // Emptiness is tested before the next line moves the labels away.
    hotkeyPreview_->setVisible(!caps.empty());
    hotkeyPreview_->setLabels(std::move(caps));
    const auto slot = NewAppRequest::tilePreview(str(tile_->text()));
    // Text that names no slot leaves the glyph and the name as they were; the whole preview is
    // hidden below.
    if (slot) {
        tileGlyph_->setSlot(*slot);
        tileName_->setText(qs(tileSlotName(*slot)));
    }
    tilePreview_->setVisible(slot.has_value());
}

void NewAppView::refresh() {
    // The form's own banner and the app-wide ones, whatever their tone, show here as an error
    // line; another window's message stays in that window.
    const std::string banner = model_.bannerShownIn("new-app") ? model_.banner() : std::string();
    // With no banner the old text stays in the line, which is then hidden.
    if (!banner.empty()) banner_->set(StatusLine::Kind::err, banner);
    banner_->setVisible(!banner.empty());
}

void NewAppView::add() {
    // Tested here as well as on the button, because add() is public and can be called without it.
    // This keeps a second request from starting before the first is answered.
    if (busy_ || !NewAppRequest::canAdd(str(url_->text()))) return;
    // A copy of what was sent: the user can go on typing while the request runs, and the answer
    // must use the name that went out.
    const NewAppRequest::Fields fields{str(url_->text()), str(name_->text()), str(hotkey_->text()),
                                       str(tile_->text())};
    // Set before the call, so that a reply delivered within it would not have its reset undone.
    busy_ = true;
    updateButton();
    // The view can be destroyed while the request runs. The handler holds a weak pointer, which
    // expires together with the view's alive_ member.
    std::weak_ptr<bool> alive = alive_;
    model_.handleRPCAsync(NewAppRequest::argv(fields), [this, alive, fields](RPCResponse reply) {
        // Must come before any use of a member, model_ included, since all of them go through
        // this.
        if (alive.expired()) return;
        busy_ = false;
        // Success sends an empty string, which clears the message of an earlier failed add. The
        // key is the one refresh() asks for.
        model_.setBannerFrom("new-app", reply.exitCode != 0 ? reply.message : std::string());
        const NewAppRequest::Outcome outcome = NewAppRequest::outcome(reply.exitCode, reply.message, fields.name);
        if (outcome.succeeded) {
            // After a failure the fields keep their text, so it can be corrected and sent again.
            // Each clear() runs the field's textChanged handler, so the previews, the badge and
            // the button follow.
            url_->clear();
            name_->clear();
            hotkey_->clear();
            tile_->clear();
        }
        // The bundle's path with the home as "~", as the header writes the folder.
        if (!outcome.addedName.empty()) added_->set(StatusLine::Kind::ok, "Added " + outcome.addedName,
                                                    homeRelative(outcome.addedPath, model_.home()));
        // An outcome without a name also hides the line left by an earlier add.
        added_->setVisible(!outcome.addedName.empty());
        // Needed even when no field changed: after a failure busy_ alone has changed, and this
        // enables the button again.
        updateButton();
        refresh();
    });
}

}  // namespace qb::ui
