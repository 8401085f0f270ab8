// The panel window and its placeholder content.
#include "ui/panels/KeyPanel.h"

#include <QCloseEvent>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>

#include "ui/chrome/ChromeLook.h"

namespace qb::ui {

namespace {

// Stands in for a panel whose view is not built yet: the title, centred.
QWidget* placeholder(const QString& title) {
    auto* view = new QWidget;
    view->setObjectName(QStringLiteral("panelPlaceholder"));
    auto* layout = new QVBoxLayout(view);
    auto* label = new QLabel(title, view);
    label->setObjectName(QStringLiteral("panelTitle"));
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setFont(uiFont(15, QFont::DemiBold));
    layout->addWidget(label);
    return view;
}

}  // namespace

KeyPanel::KeyPanel(const QString& title, QWidget* content) : QWidget(nullptr, Qt::Window) {
    setObjectName(QStringLiteral("keyPanel"));
    setWindowTitle(title);
    setAttribute(Qt::WA_DeleteOnClose, false);  // the host deletes it after the close notice
    setFocusPolicy(Qt::StrongFocus);
    fill();

    content_ = content ? content : placeholder(title);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The controller sizes the panel to the screen; the content fits itself to it (it scrolls
    // or compacts) and never holds the window larger.
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    layout->addWidget(content_);
}

void KeyPanel::fill() {
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, themeColor(look::ThemeColor::win, this));
    setPalette(colours);
}

void KeyPanel::changeEvent(QEvent* event) {
    // The window colour follows a change of light and dark.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) {
        if (palette().color(QPalette::Window) != themeColor(look::ThemeColor::win, this)) fill();
    }
    QWidget::changeEvent(event);
}

bool KeyPanel::event(QEvent* event) {
    // The native window exists once the panel shows: from then on its exposures and moves say
    // when the manager may have framed it.
    if (event->type() == QEvent::Show && !watching_ && windowHandle()) {
        watching_ = true;
        windowHandle()->installEventFilter(this);
    }
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::Show || event->type() == QEvent::WindowActivate) readFrame();
    return handled;
}

bool KeyPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == windowHandle() &&
        (event->type() == QEvent::Expose || event->type() == QEvent::Move || event->type() == QEvent::Resize)) {
        readFrame();
    }
    return QWidget::eventFilter(watched, event);
}

void KeyPanel::readFrame() {
    // Managers set the frame's extents before they show the frame, so by the first exposure
    // the window knows them.
    const QMargins insets = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    // Until the manager sets the extents, Qt measures the frame window itself, which the manager
    // may still be building (at 1 x 1): margins below zero are no frame yet. Setting the extents
    // raises no event of Qt's, so the panel asks again until the frame is built.
    if (insets.left() < 0 || insets.top() < 0 || insets.right() < 0 || insets.bottom() < 0) {
        askAgain();
        return;
    }
    unbuiltReads_ = 0;
    if (insets == insets_) return;
    insets_ = insets;
    if (onFramed) onFramed();
}

void KeyPanel::askAgain() {
    if (askingAgain_ || !isVisible()) return;
    askingAgain_ = true;
    // Soon at first (the manager is at it), then less often: a manager that never sets the
    // extents leaves the frame to Qt's own measure, which a later move or exposure reads.
    const int wait = std::min(1000, 10 << std::min(unbuiltReads_++, 7));
    QTimer::singleShot(wait, this, [this] {
        askingAgain_ = false;
        if (isVisible()) readFrame();
    });
}

void KeyPanel::closeEvent(QCloseEvent* event) {
    if (auto notice = std::move(onWillClose)) {
        onWillClose = nullptr;
        notice();
    }
    event->accept();
}

}  // namespace qb::ui
