/*
 * Builds the tray's popup panel from hand-painted widgets. A change in the model marks the panel
 * dirty: while visible it rebuilds its whole body in a later pass of the event loop, while hidden
 * it waits until it is shown or an accessor asks for its content. A rebuild turns the entries from
 * menuEntries into rows, dividers and a banner, and moves each entry's action into its row, where
 * a left click or Return, Enter or Space runs it. Pointers to rows and to the banner hold until
 * the next rebuild, which replaces them.
 */
#include "ui/menu/TrayMenu.h"

#include <QApplication>
#include <QFileInfo>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

#include "app/AppModel.h"
#include "ui/chrome/ChromeLook.h"
#include "ui/theme/Keycaps.h"
#include "ui/theme/SavedAppIcons.h"
#include "ui/theme/SavedAppMark.h"
#include "ui/theme/StruckChord.h"
#include "ui/theme/ThemeWidgets.h"

namespace qb::ui {
namespace {

using look::ThemeColor;

// The small line icons of the rows.
class RowIcon : public QWidget {
public:
    // The strokes in paintEvent are laid out for this 16 by 16 box, so the size and the
    // coordinates change together.
    RowIcon(MenuRow::Icon icon, QColor colour, QWidget* parent = nullptr) : QWidget(parent), icon_(icon), colour_(colour) {
        setFixedSize(16, 16);
    }
    void paintEvent(QPaintEvent*) override {
        if (icon_ == MenuRow::Icon::none) return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPen pen(colour_, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        p.setPen(pen);
        switch (icon_) {
            case MenuRow::Icon::plus:
                p.drawLine(QPointF(8, 3), QPointF(8, 13));
                p.drawLine(QPointF(3, 8), QPointF(13, 8));
                break;
            case MenuRow::Icon::gear: {
                p.drawEllipse(QPointF(8, 8), 2.2, 2.2);
                p.drawEllipse(QPointF(8, 8), 5, 5);
                // Eight teeth, 45 degrees apart, each a stroke from 5.2 to 7 pixels out from the
                // centre: i = 2 turns the upward stroke by 90 degrees, so it points right. Save
                // and restore keep one tooth's turn from adding to the next.
                for (int i = 0; i < 8; ++i) {
                    p.save();
                    p.translate(8, 8);
                    p.rotate(45.0 * i);
                    p.drawLine(QPointF(0, -5.2), QPointF(0, -7));
                    p.restore();
                }
                break;
            }
            case MenuRow::Icon::refresh: {
                // Qt counts arc angles in sixteenths of a degree. The arc starts at twelve o'clock
                // and the negative span runs 300 degrees clockwise, which leaves a 60 degree gap
                // before the top; the arrow head sits on the starting end.
                p.drawArc(QRectF(3, 3, 10, 10), 90 * 16, -300 * 16);
                QPainterPath head;
                head.moveTo(8, 0.8);
                head.lineTo(10.8, 3);
                head.lineTo(8, 5.2);
                p.drawPath(head);
                break;
            }
            default:
                break;
        }
    }

private:
    MenuRow::Icon icon_;
    QColor colour_;
};

class Divider : public QWidget {
public:
    explicit Divider(QWidget* parent = nullptr) : QWidget(parent) {
        // dividerCount() finds the dividers by this name.
        setObjectName(QStringLiteral("menuDivider"));
        setFixedHeight(9);
    }
    void paintEvent(QPaintEvent*) override {
        // Row 4 of the 9 pixel height, so four pixels stay free above and below the line.
        QPainter(this).fillRect(QRect(6, 4, width() - 12, 1), themeColor(ThemeColor::line, this));
    }
};

QLabel* label(const QString& text, QFont font, QColor colour) {
    auto* l = new QLabel;
    // A title that contains markup such as <b> shows as typed instead of being formatted.
    l->setTextFormat(Qt::PlainText);
    l->setText(text);
    l->setFont(font);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, colour);
    l->setPalette(pal);
    return l;
}

}  // namespace

MenuRow::MenuRow(const std::string& title, std::optional<std::string> chord, look::KeycapTint tint, bool prominent, Icon icon,
                 std::function<void()> action, QWidget* parent)
    : QWidget(parent), title_(title), prominent_(prominent), action_(std::move(action)) {
    setAccessibleName(QString::fromStdString(title));
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 4, 8, 4);
    row->setSpacing(8);
    const QColor iconColour = themeColor(prominent ? ThemeColor::onAccent : ThemeColor::mute, this);
    if (icon == Icon::logo || icon == Icon::logoMono) {
        auto* holder = new QWidget;
        holder->setFixedSize(16, 16);
        auto* logo = new LogoView(12, icon == Icon::logoMono, holder);
        // One colour on the green fill: the text colour on the accent.
        if (prominent) logo->setMonoColor(iconColour);
        // 2 + 12 + 2 makes up the holder's 16, so the logo takes the same slot as a line icon.
        logo->move(2, 2);
        icon_ = holder;
    } else if (icon != Icon::appMark) {
        // Icon::none comes here too: its RowIcon paints nothing but still takes up 16 pixels,
        // which keeps the title in line with those of other rows. For appMark icon_ stays null,
        // and TrayMenu::rebuild puts the mark in.
        icon_ = new RowIcon(icon, iconColour);
    }
    if (icon_) row->addWidget(icon_);
    // What is shown goes through oneLine, while title_ and the accessible name keep the title as
    // passed. TrayMenu::row() compares with title_.
    auto* text = label(oneLine(title), uiFont(13), themeColor(prominent ? ThemeColor::onAccent : ThemeColor::fg, this));
    row->addWidget(text, 1);
    row->addSpacing(8);
    const auto labels = chord ? look::keycapLabels(*chord) : std::vector<std::string>{};
    if (chord) {
        // A prominent row overrides the tint it was given, so capTint() answers green for it.
        caps_ = new KeycapRow(labels, prominent ? look::KeycapTint::green : tint, look::KeycapSize::small);
        row->addWidget(caps_);
    }
}

std::vector<std::string> MenuRow::keycaps() const { return caps_ ? caps_->labels() : std::vector<std::string>{}; }
look::KeycapTint MenuRow::capTint() const { return caps_ ? caps_->tint() : look::KeycapTint::neutral; }

void MenuRow::markHeld(const std::string& note) {
    // Works once: a second call would wrap keycaps that already sit in a StruckChord, so the first
    // note stays. A row without a chord has nothing to strike and does not count as held.
    if (!caps_ || held_) return;
    held_ = true;
    auto* row = static_cast<QHBoxLayout*>(layout());
    // The place is read before the removal, because indexOf gives -1 for a widget no longer in the
    // layout. caps_ goes on pointing at the same KeycapRow, so keycaps() and capTint() answer as
    // before.
    const int at = row->indexOf(caps_);
    row->removeWidget(caps_);
    row->insertWidget(at, new StruckChord(caps_));
    const QString sentence = QString::fromStdString(note);
    setToolTip(sentence);
    setAccessibleDescription(sentence);
}

void MenuRow::trigger() {
    // Calling an empty std::function would throw, so a row without an action does nothing.
    if (action_) action_();
}

void MenuRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 6, 6);
    if (prominent_) p.fillPath(shape, themeColor(ThemeColor::green, this));
    // Keyboard focus gets the same highlight as the pointer. On the green fill it is a thin white
    // veil, 36 of 255.
    if (hovered_ || hasFocus()) p.fillPath(shape, prominent_ ? QColor(255, 255, 255, 36) : themeColor(ThemeColor::line, this, 0.55));
}

void MenuRow::enterEvent(QEnterEvent*) {
    hovered_ = true;
    update();
}

void MenuRow::leaveEvent(QEvent*) {
    hovered_ = false;
    update();
}

// Accepting the press makes this row the receiver of the release, wherever the pointer is by then,
// and keeps the event from the panel behind.
void MenuRow::mousePressEvent(QMouseEvent* event) { event->accept(); }

void MenuRow::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    // The action runs on release, and only if the pointer is still over the row: dragging off
    // before letting go cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) trigger();
}

void MenuRow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        trigger();
        return;
    }
    // The base class ignores the key, so it travels up to the panel; there Qt closes a popup on
    // Escape.
    QWidget::keyPressEvent(event);
}

std::string TrayMenu::tagline() { return "Tiles windows from the keyboard."; }

TrayMenu::TrayMenu(AppModel& model, MenuActions actions, QWidget* parent)
    : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint), model_(model), actions_(std::move(actions)) {
    setAttribute(Qt::WA_TranslucentBackground, false);
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    // The window takes its size from the column's hint, so it grows or shrinks when rebuild()
    // swaps the body.
    column_->setSizeConstraint(QLayout::SetFixedSize);
    QPointer<TrayMenu> self(this);
    listener_ = model_.subscribe([self] {
        if (self) self->rebuildSoon();
    });
}

TrayMenu::~TrayMenu() { model_.unsubscribe(listener_); }

void TrayMenu::rebuildSoon() {
    dirty_ = true;
    // A hidden panel just stays dirty. While it is visible, the flag folds a burst into one
    // rebuild: three changes before the event loop runs queue one call.
    if (!isVisible() || rebuildQueued_) return;
    // Never inside a row's own click: the row goes away with the rebuild.
    rebuildQueued_ = true;
    QPointer<TrayMenu> self(this);
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (!self) return;
            // Cleared before the rebuild, so that a change arriving during it can queue another.
            // dirty_ is tested again because rows() or another accessor may have rebuilt
            // meanwhile.
            self->rebuildQueued_ = false;
            if (self->dirty_) self->rebuild();
        },
        Qt::QueuedConnection);
}

void TrayMenu::rebuild() {
    // Reset before the model is read: a change reported during the build marks the panel dirty
    // again instead of being lost.
    dirty_ = false;
    if (body_) {
        // The old body leaves the layout at once, so it no longer counts towards the size, but is
        // deleted later by the event loop, since one of its rows may still be running its handler.
        column_->removeWidget(body_);
        body_->hide();
        body_->deleteLater();
    }
    // The old line belonged to the old body; the pointer stays null unless an entry of kind banner
    // sets it again.
    banner_ = nullptr;
    body_ = new QWidget(this);
    auto* col = new QVBoxLayout(body_);
    col->setContentsMargins(6, 6, 6, 6);
    col->setSpacing(2);

    auto* header = new QWidget;
    auto* h = new QHBoxLayout(header);
    h->setContentsMargins(8, 8, 8, 8);
    h->setSpacing(10);
    h->addWidget(new LogoBadge(30));
    auto* names = new QVBoxLayout;
    names->setSpacing(1);
    names->addWidget(label(QStringLiteral("Quillbay"), uiFont(14, QFont::Bold), themeColor(ThemeColor::fg, this)));
    names->addWidget(label(QString::fromStdString(tagline()), monoFont(11), themeColor(ThemeColor::mute, this)));
    h->addLayout(names, 1);
    col->addWidget(header);
    col->addWidget(new Divider);

    QPointer<TrayMenu> self(this);
    AppModel* model = &model_;
    // Every row but Quit closes the menus first: this one, and any other the controller knows.
    const auto close = [self, model] {
        if (self) self->closeMenu();
        model->closeMenu();
    };
    // Entries are taken by non-const reference so that the action can be moved into its row.
    for (MenuEntry& entry : menuEntries(model_, close, actions_.quit)) {
        switch (entry.kind) {
            case MenuEntry::Kind::divider:
                col->addWidget(new Divider);
                break;
            case MenuEntry::Kind::banner: {
                auto* pad = new QWidget;
                auto* p = new QHBoxLayout(pad);
                p->setContentsMargins(4, 0, 4, 0);
                banner_ = new StatusLine(entry.success ? StatusLine::Kind::ok : StatusLine::Kind::warn, entry.title);
                p->addWidget(banner_);
                col->addWidget(pad);
                break;
            }
            case MenuEntry::Kind::row: {
                auto* row = new MenuRow(entry.title, entry.chord, entry.tint, entry.prominent, entry.icon, std::move(entry.action));
                if (!entry.heldNote.empty()) row->markHeld(entry.heldNote);
                // A negative index marks a row that stands for no app. Any other must be a valid
                // place in config().apps, as operator[] does not check it.
                if (entry.appIndex >= 0) {
                    const auto& spec = model_.config().apps[static_cast<std::size_t>(entry.appIndex)].spec;
                    auto* mark = new SavedAppMark(
                        spec.name, savedAppIconFiles(model_.folders(), spec.iconPath, spec.bundleIdentifier, spec.name),
                        entry.appIndex, 16);
                    // Position 0 is in front of the title, the place the row's constructor left
                    // free for appMark.
                    static_cast<QHBoxLayout*>(row->layout())->insertWidget(0, mark);
                    row->icon_ = mark;
                }
                col->addWidget(row);
                break;
            }
        }
    }
    // As wide as its widest row needs (a long chord, a long name, a larger desktop font), never
    // narrower than the usual width: every title and keycap shows whole.
    body_->setFixedWidth(std::max(menuWidth, col->sizeHint().width()));
    column_->addWidget(body_);
    // A child created while its parent is already visible starts hidden, so a rebuild of the open
    // panel needs this.
    body_->show();
    adjustSize();
}

std::vector<MenuRow*> TrayMenu::rows() {
    // dirty_ starts out true, so the first call builds the body and body_ is not null below.
    if (dirty_) rebuild();
    std::vector<MenuRow*> out;
    for (QWidget* w : body_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // MenuRow declares no Q_OBJECT, so dynamic_cast picks the rows out from the header, the
        // dividers and the banner's holder. The children come in the order they were added, which
        // is the order on screen.
        if (auto* row = dynamic_cast<MenuRow*>(w)) out.push_back(row);
    }
    return out;
}

MenuRow* TrayMenu::row(const std::string& title) {
    for (auto* r : rows()) {
        // With two rows of the same title the upper one is returned.
        if (r->title() == title) return r;
    }
    return nullptr;
}

StatusLine* TrayMenu::bannerLine() {
    if (dirty_) rebuild();
    return banner_;
}

int TrayMenu::dividerCount() {
    if (dirty_) rebuild();
    return static_cast<int>(body_->findChildren<QWidget*>(QStringLiteral("menuDivider"), Qt::FindDirectChildrenOnly).size());
}

void TrayMenu::showEvent(QShowEvent* event) {
    if (dirty_) rebuild();
    QWidget::showEvent(event);
}

void TrayMenu::popupAt(QPoint global) {
    // Rebuilt and sized before the place is worked out, because width() and height() go into it.
    if (dirty_) rebuild();
    adjustSize();
    // Null when the point lies on no screen; the primary one is then used.
    QScreen* screen = QGuiApplication::screenAt(global);
    if (!screen) screen = QGuiApplication::primaryScreen();
    QPoint at = global;
    if (screen) {
        const QRect area = screen->availableGeometry();
        // Below the point when it is in the top half of the screen, else above it.
        if (global.y() > area.center().y()) at.setY(global.y() - height());
        // Centred on the point and kept 4 pixels from the edges. On an area from 0 to 1919 with a
        // width of 300, x = 1900 gives 1750, cut to 1615. The inner max covers a panel wider than
        // the screen: std::clamp needs an upper bound not below the lower one.
        at.setX(std::clamp(global.x() - width() / 2, area.left() + 4, std::max(area.left() + 4, area.right() - width() - 4)));
        at.setY(std::clamp(at.y(), area.top() + 4, area.bottom() - height() - 4));
    }
    move(at);
    show();
    raise();
    activateWindow();
}

void TrayMenu::closeMenu() { hide(); }

void TrayMenu::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), themeColor(ThemeColor::panel, this));
    p.setPen(QPen(themeColor(ThemeColor::line, this), 1));
    // Half a pixel inwards puts the 1 pixel pen on whole pixels, so the border is sharp and lies
    // inside the window.
    p.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

}  // namespace qb::ui
