// Chrome shared by the web app's windows; see AppChrome.h.
#include "webhost/AppChrome.h"

#include <QGuiApplication>
#include <QScreen>
#include <QString>
#include <QWidget>

#include "core/webpage/PageScript.h"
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
    return PageScript::savedHotkey(PageScript::loadConfig(setup.home), setup.identity.slug,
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

}  // namespace qb::webhost::AppChrome
