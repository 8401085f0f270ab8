// Window keys; see WindowCommands.h. The rules (which press, which window) are
// WindowCommandRules'; this maps Qt's key events and windows onto them.
#include "ui/panels/WindowCommands.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include <algorithm>
#include <string>
#include <vector>

#include "ui/forms/WindowCommandRules.h"
#include "ui/panels/KeyPanel.h"
#include "ui/panels/QtPanelHost.h"

namespace qb::ui {

namespace {

// The key's character without modifiers, as the rules compare it: Qt names a letter key the
// same with and without Shift or Caps Lock.
std::string keyText(int key) {
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return std::string(1, static_cast<char>('a' + (key - Qt::Key_A)));
    if (key == Qt::Key_Comma) return ",";
    if (key == Qt::Key_Escape) return "escape";
    return {};
}

}  // namespace

WindowCommands::WindowCommands(const QtPanelHost& panels, Actions actions)
    : panels_(panels), actions_(std::move(actions)) {
    qApp->installEventFilter(this);
}

WindowCommands::~WindowCommands() {
    if (qApp) qApp->removeEventFilter(this);
}

bool WindowCommands::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::WindowActivate) {
        if (auto* panel = qobject_cast<QWidget*>(watched); panel && dynamic_cast<KeyPanel*>(panel)) main_ = panel;
        return false;
    }
    if (event->type() != QEvent::KeyPress) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget) return false;
    return perform(event, widget->window());
}

bool WindowCommands::perform(QEvent* event, QWidget* keyWindow) {
    const auto* press = static_cast<QKeyEvent*>(event);
    const Qt::KeyboardModifiers mods = press->modifiers();
    const std::string key = keyText(press->key());
    using WindowCommandRules::Command;
    const Command command = WindowCommandRules::command({key, mods.testFlag(Qt::ControlModifier),
                                                         mods.testFlag(Qt::ShiftModifier), mods.testFlag(Qt::AltModifier),
                                                         mods.testFlag(Qt::MetaModifier), mods.testFlag(Qt::KeypadModifier)});
    switch (command) {
        case Command::none: return false;
        case Command::quit:
            if (actions_.quit) actions_.quit();
            return true;
        case Command::settings:
            if (actions_.showSettings) actions_.showSettings();
            return true;
        case Command::dismiss: {
            const std::vector<KeyPanel*> open = panels_.windows();
            const bool panel = std::find(open.begin(), open.end(), keyWindow) != open.end();
            if (!panel || !keyWindow->isActiveWindow()) return false;
            keyWindow->close();
            return true;
        }
        case Command::close:
        case Command::minimize: break;
    }

    // The app's panels in the order they were made, and the window that has the keyboard
    // when it is not one of them (the tray menu).
    std::vector<QWidget*> windows;
    for (KeyPanel* panel : panels_.windows()) windows.push_back(panel);
    if (keyWindow && std::find(windows.begin(), windows.end(), keyWindow) == windows.end()) windows.push_back(keyWindow);
    std::vector<WindowCommandRules::Window> states;
    for (QWidget* w : windows) states.push_back({w == keyWindow, w == main_.data(), w->isVisible(), w->isMinimized()});

    // Swallowed also when there is nothing to act on.
    if (command == Command::close) {
        if (auto target = WindowCommandRules::closeTarget(states)) {
            QWidget* window = windows[*target];
            window->activateWindow();
            window->close();
        }
    } else if (auto target = WindowCommandRules::minimizeTarget(states)) {
        windows[*target]->showMinimized();
    }
    return true;
}

}  // namespace qb::ui
