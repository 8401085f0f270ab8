// Chrome shared by the web app's windows; see AppChrome.h.
#include "webhost/AppChrome.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMargins>
#include <QSize>
#include <QTimer>
#include <QWindow>
#include <QScreen>
#include <QString>
#include <QWidget>

#include <algorithm>

#include "core/webpage/PageScript.h"
#include "platform/x11/X11WindowPlace.h"
#include "ui/chrome/SlimBar.h"
#include "ui/chrome/SlimWindowHost.h"
#include "webhost/HostSetup.h"

namespace qb::webhost::AppChrome {

namespace {

std::string letterOf(const std::string& title) {
    const QString text = QString::fromStdString(title).trimmed();
    return text.isEmpty() ? std::string() : text.left(1).toUpper().toStdString();
}

}  // namespace

std::string hotkeyLabel(const HostSetup& setup) {
    return PageScript::savedHotkey(PageScript::loadConfig(setup.folders), setup.identity.slug,
                                   setup.identity.bundleIdentifier);
}

ui::SlimWindowHost* makeSlimHost(const HostSetup& setup, const std::string& hotkey, QWidget* parent) {
    auto* host = new ui::SlimWindowHost(parent);
    host->bar()->setAppName(setup.identity.name);
    host->bar()->setMark(ui::SlimMark::letter(letterOf(setup.identity.name)));
    host->bar()->setHotkey(hotkey);
    return host;
}

void centre(QWidget* window) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) return;
    QRect frame = window->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window->move(frame.topLeft());
}

namespace {

// Waits on the window's moves and resizes for the frame's sizes, then places the content.
class OuterFrameKeeper : public QObject {
public:
    static constexpr const char* name = "qbOuterFrameKeeper";

    OuterFrameKeeper(QWidget* window, const QRect& outer) : QObject(window), window_(window), outer_(outer) {
        setObjectName(name);
        window->installEventFilter(this);
        // A manager without frames never tells any sizes: the content is the frame then.
        QTimer::singleShot(giveUpMs, this, [this] {
            window_->removeEventFilter(this);
            window_->setGeometry(outer_);
            deleteLater();
        });
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (watched != window_ || (type != QEvent::Move && type != QEvent::Resize && type != QEvent::Show)) return false;
        const QWindow* handle = window_->windowHandle();
        const QMargins frame = handle != nullptr ? handle->frameMargins() : QMargins();
        // Margins read while the manager puts its frame around the window can be anything.
        const bool known = !frame.isNull() && frame.left() >= 0 && frame.top() >= 0 && frame.right() >= 0 &&
                           frame.bottom() >= 0;
        if (!known) return false;
        window_->removeEventFilter(this);
        window_->setGeometry(outer_.marginsRemoved(frame));
        deleteLater();
        return false;
    }

private:
    static constexpr int giveUpMs = 3000;
    QWidget* window_;
    QRect outer_;
};

// Puts a window that just lost its frame back on its outer frame when the manager, taking it in
// anew, left it where its content was: a manager still letting go of the framed window can drop
// the request made at the switch (KWin, xfwm4 on a busy machine), and then nothing tells Qt,
// whose copy of the geometry is the request. The X server's own answer is looked at a few times
// within the first second.
class FramelessPlacer : public QObject {
public:
    FramelessPlacer(QWidget* window, const QRect& outer) : QObject(window), window_(window), outer_(outer) {
        setObjectName(OuterFrameKeeper::name);
        for (const int afterMs : {100, 400}) QTimer::singleShot(afterMs, this, [this] { check(); });
        QTimer::singleShot(1000, this, [this] {
            check();
            deleteLater();
        });
    }

private:
    void check() {
        const auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
        if (x11 == nullptr || !window_->isVisible()) return;
        const x11::X11WindowPlace::Place wanted{outer_.x(), outer_.y(), outer_.width(), outer_.height()};
        const auto id = static_cast<std::uint32_t>(window_->winId());
        const std::optional<x11::X11WindowPlace::Place> now = x11::X11WindowPlace::onRoot(x11->connection(), id);
        if (now && *now != wanted) x11::X11WindowPlace::request(x11->connection(), id, wanted);
    }

    QWidget* window_;
    QRect outer_;
};

}  // namespace

QRect placeBeforeFraming(const QRect& outer) {
    return {outer.topLeft(), QSize(std::max(1, outer.width() / 2), std::max(1, outer.height() / 2))};
}

void keepOuterFrame(QWidget* window, const QRect& outer) {
    // A later switch wins over one still waiting.
    for (QObject* earlier : window->findChildren<QObject*>(OuterFrameKeeper::name, Qt::FindDirectChildrenOnly)) delete earlier;
    if (window->windowFlags().testFlag(Qt::FramelessWindowHint)) {
        window->setGeometry(outer);
        new FramelessPlacer(window, outer);
    } else {
        new OuterFrameKeeper(window, outer);
    }
}

}  // namespace qb::webhost::AppChrome
