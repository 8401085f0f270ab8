// Helpers of the offscreen view tests: grabs saved as PNG when QB_SCREENS_DIR names a folder,
// colour probes with a small tolerance inside flat fills, synthetic pointer events, and a wait
// on a condition that spins the event loop (never a fixed sleep).
#pragma once

#include <QApplication>
#include <QDir>
#include <QEnterEvent>
#include <QImage>
#include <QMouseEvent>
#include <QWidget>

#include <cstdlib>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "support/MachineDeadline.h"

namespace qb::ui::test {

// The widget's grab at scale 1; saved as <QB_SCREENS_DIR>/<name>.png when the variable is set.
inline QImage grabView(QWidget* widget, const std::string& name) {
    widget->ensurePolished();
    QApplication::processEvents();  // pending layout requests
    QImage image = widget->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    if (const char* dir = std::getenv("QB_SCREENS_DIR"); dir && *dir) {
        QDir().mkpath(QString::fromUtf8(dir));
        image.save(QDir(QString::fromUtf8(dir)).filePath(QString::fromStdString(name) + QStringLiteral(".png")));
    }
    return image;
}

inline ::testing::AssertionResult colorNear(const QImage& image, int x, int y, QColor want, int tolerance = 6) {
    const QColor got = image.pixelColor(x, y);
    const int d = std::max({std::abs(got.red() - want.red()), std::abs(got.green() - want.green()),
                            std::abs(got.blue() - want.blue()), std::abs(got.alpha() - want.alpha())});
    if (d <= tolerance) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is rgba(" << got.red() << ", " << got.green()
                                         << ", " << got.blue() << ", " << got.alpha() << "), want rgba(" << want.red()
                                         << ", " << want.green() << ", " << want.blue() << ", " << want.alpha() << ")";
}

// `top` at `alpha` over `bottom`.
inline QColor over(QColor top, double alpha, QColor bottom) {
    const auto mix = [alpha](int a, int b) { return static_cast<int>(a * alpha + b * (1 - alpha) + 0.5); };
    return QColor(mix(top.red(), bottom.red()), mix(top.green(), bottom.green()), mix(top.blue(), bottom.blue()));
}

inline bool waitFor(const std::function<bool()>& done, int milliseconds = 3000) {
    qb::test::MachineDeadline deadline(milliseconds);
    while (!done()) {
        if (deadline.expired()) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

inline void send(QWidget* to, QEvent::Type type, QPointF at, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    const QPointF global = to->mapToGlobal(at);
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease || type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, global, Qt::LeftButton, buttons, mods);
    QApplication::sendEvent(to, &event);
}

// Press, a move of 10 pixels with the button held, release: a drag, as against a click.
inline void drag(QWidget* on, QPointF at) {
    send(on, QEvent::MouseButtonPress, at);
    const QPointF to = at + QPointF(10, 0);
    QMouseEvent move(QEvent::MouseMove, to, on->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(on, &move);
    send(on, QEvent::MouseButtonRelease, to);
}

inline void enter(QWidget* to, QPointF at) {
    QEnterEvent event(at, at, to->mapToGlobal(at));
    QApplication::sendEvent(to, &event);
}

inline void leave(QWidget* to) {
    QEvent event(QEvent::Leave);
    QApplication::sendEvent(to, &event);
}

inline void click(QWidget* to, QPointF at, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    send(to, QEvent::MouseButtonPress, at, mods);
    send(to, QEvent::MouseButtonRelease, at, mods);
}

}  // namespace qb::ui::test

#include "ui/chrome/ChromeLook.h"

namespace qb::ui::test {

// Sets the app's appearance for one test.
class AppearanceScope : public AppearancePort {
public:
    explicit AppearanceScope(look::Appearance a) : appearance_(a) { setAppearancePort(this); }
    ~AppearanceScope() override { setAppearancePort(nullptr); }
    look::Appearance appearance() const override { return appearance_; }

private:
    look::Appearance appearance_;
};

inline const char* suffix(look::Appearance a) { return a == look::Appearance::light ? "light" : "dark"; }

}  // namespace qb::ui::test

#include <QHBoxLayout>
#include <QPalette>

namespace qb::ui::test {

// A top-level backdrop in the theme's window colour for the widgets under test.
inline QWidget* backdrop(look::Appearance a, QWidget* child, int margin = 10) {
    auto* host = new QWidget;
    host->setAutoFillBackground(true);
    QPalette pal;
    pal.setColor(QPalette::Window, qcolor(look::themeColor(look::ThemeColor::win, a)));
    host->setPalette(pal);
    auto* layout = new QHBoxLayout(host);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->addWidget(child);
    host->adjustSize();
    return host;
}

}  // namespace qb::ui::test
