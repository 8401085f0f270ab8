// Panels as Qt top-level windows. A panel leaves the table before the controller hears of its
// close, so a controller that reopens the same id during the notice gets a new window.
#include "ui/panels/QtPanelHost.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>

#include <cmath>

#include "ui/chrome/DevicePixels.h"
#include "ui/panels/KeyPanel.h"

namespace qb::ui {

namespace {

// Halves go away from zero, so 2.5 gives 3; a bare cast would cut it to 2.
int rounded(double value) { return static_cast<int>(std::lround(value)); }

}  // namespace

// The close handler erases from panels_, which this loop is walking, so it is cleared before each
// delete.
QtPanelHost::~QtPanelHost() {
    for (auto& [handle, window] : panels_) {
        window->onWillClose = nullptr;
        delete window;
    }
}

// Read afresh for each conversion, so a changed screen layout counts from the next call. With no
// screen at all the height is 0.
double QtPanelHost::flipHeight() const {
    if (screens_) return screens_->flipHeight();
    QScreen* flip = QGuiApplication::primaryScreen();
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen->geometry().topLeft() == QPoint(0, 0)) flip = screen;
    }
    return flip ? DevicePixels::toDevice(flip->geometry()).height() : 0;
}

double QtPanelHost::scale() const { return DevicePixels::scale(); }

// The handlers are set and the panel is in the table before the marker runs. The window stays
// hidden until one of the order-front calls, and handles only count up, so a closed panel's handle
// finds nothing.
port::PanelHandle QtPanelHost::create(const port::PanelSpec& spec) {
    const port::PanelHandle handle = next_++;
    QWidget* content = factory_ ? factory_(spec.windowId) : nullptr;
    auto* window = new KeyPanel(QString::fromStdString(spec.title), content);
    window->setObjectName(QString::fromStdString("panel-" + spec.windowId));
    window->setGeometry(DevicePixels::toLogicalFromBottomLeft(0, 0, spec.contentSize.width, spec.contentSize.height,
                                                              flipHeight()));
    // This runs inside the window's own closeEvent(), so the window is deleted later, from the
    // event loop, and not under the running call.
    window->onWillClose = [this, handle] {
        const auto found = panels_.find(handle);
        if (found == panels_.end()) return;
        KeyPanel* closing = found->second;
        panels_.erase(found);
        if (willClose_) willClose_(handle);
        closing->deleteLater();
    };
    // A closed panel can still report a frame until it is deleted; being out of the table, it is
    // ignored. Empty insets do not overwrite lastInsets_, which stands in for panels not framed
    // yet.
    window->onFramed = [this, handle] {
        if (!this->window(handle)) return;
        const port::FrameInsets insets = frameInsets(handle);
        if (insets != port::FrameInsets{}) lastInsets_ = insets;
        if (framed_) framed_(handle);
    };
    panels_[handle] = window;
    // winId() makes the native window if there is none yet, so the marker gets a real id before
    // the first show.
    if (marker_) marker_(static_cast<std::uint64_t>(window->winId()));
    return handle;
}

KeyPanel* QtPanelHost::window(port::PanelHandle panel) const {
    const auto found = panels_.find(panel);
    return found == panels_.end() ? nullptr : found->second;
}

std::vector<KeyPanel*> QtPanelHost::windows() const {
    std::vector<KeyPanel*> out;
    for (const auto& [handle, window] : panels_) out.push_back(window);  // handles grow with each panel
    return out;
}

// Qt's y runs down from the top, the port's up from the bottom. With a flip height of 1080, a
// panel at y 100 and 300 high has its bottom edge at 1080 - 100 - 300 = 680.
std::optional<port::Rect> QtPanelHost::frame(port::PanelHandle panel) {
    KeyPanel* w = window(panel);
    if (!w) return std::nullopt;
    const QRect g = DevicePixels::toDevice(w->geometry());
    return port::Rect{double(g.x()), flipHeight() - g.y() - g.height(), double(g.width()), double(g.height())};
}

void QtPanelHost::setFrame(port::PanelHandle panel, const port::Rect& frame) {
    KeyPanel* w = window(panel);
    if (!w) return;
    w->setGeometry(DevicePixels::toLogicalFromBottomLeft(frame.x, frame.y, frame.width, frame.height, flipHeight()));
}

void QtPanelHost::setMinimumContentSize(port::PanelHandle panel, port::Size size) {
    if (KeyPanel* w = window(panel)) w->setMinimumSize(DevicePixels::toLogical(QSize(rounded(size.width), rounded(size.height))));
}

// show() alone leaves a minimized window minimized, hence showNormal() first. raise() changes the
// stacking only; activateWindow() asks for the keyboard.
void QtPanelHost::makeKeyAndOrderFront(port::PanelHandle panel) {
    KeyPanel* w = window(panel);
    if (!w) return;
    if (w->isMinimized()) w->showNormal();
    w->show();
    w->raise();
    w->activateWindow();
}

// As makeKeyAndOrderFront(), but without asking for the keyboard focus.
void QtPanelHost::orderFrontRegardless(port::PanelHandle panel) {
    KeyPanel* w = window(panel);
    if (!w) return;
    if (w->isMinimized()) w->showNormal();
    w->show();
    w->raise();
}

// Goes through KeyPanel::closeEvent(), so the handler set in create() takes the panel out of the
// table and gives the notice.
void QtPanelHost::close(port::PanelHandle panel) {
    if (KeyPanel* w = window(panel)) w->close();
}

std::optional<port::PanelHandle> QtPanelHost::keyPanel() const {
    for (const auto& [handle, panel] : panels_) {
        if (panel->isActiveWindow()) return handle;
    }
    return std::nullopt;
}

port::FrameInsets QtPanelHost::frameInsets(port::PanelHandle panel) const {
    KeyPanel* w = window(panel);
    if (!w) return {};
    const QMargins insets = w->frameInsets();
    // No frame known yet: the insets of the panel framed last serve as the estimate, all zero
    // before the first one.
    if (insets.isNull()) return lastInsets_;
    // The frame around the window's device rectangle, as the screen shows it.
    const QRect inner = DevicePixels::toDevice(w->geometry());
    const QRect outer = DevicePixels::toDevice(w->geometry().marginsAdded(insets));
    // Differences of converted edges, so they match the device rectangles: at scale 2, a window at
    // y 50 with a 14 high title bar gives 100 - 72 = 28.
    return {double(inner.left() - outer.left()), double(inner.top() - outer.top()),
            double(outer.right() - inner.right()), double(outer.bottom() - inner.bottom())};
}

// The content fills the panel without margins, so the panel's width is the content's. Nothing is
// returned when the content's height does not depend on its width or comes out as zero or less.
std::optional<double> QtPanelHost::naturalHeight(port::PanelHandle panel) const {
    KeyPanel* w = window(panel);
    if (!w || !w->content()->hasHeightForWidth()) return std::nullopt;
    const int logical = w->content()->heightForWidth(w->width());
    if (logical <= 0) return std::nullopt;
    return DevicePixels::toDevice(QRect(w->geometry().topLeft(), QSize(w->width(), logical))).height();
}

// A popup that refuses to close stays the active one; the limit of 16 rounds keeps that from
// looping forever.
void QtPanelHost::closeMenus() {
    // Closing a popup may reveal its parent popup (a submenu's menu): close them all.
    for (int guard = 0; guard < 16; ++guard) {
        QWidget* popup = QApplication::activePopupWidget();
        if (!popup) return;
        popup->close();
    }
}

}  // namespace qb::ui
