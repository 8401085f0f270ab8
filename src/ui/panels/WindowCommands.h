// The keys of the app's own windows (Settings, the setup window, the new-web-app form), as a
// desktop app answers them: Ctrl+W and Escape close the window, Ctrl+M minimizes it, Ctrl+Q
// quits, Ctrl+, opens Settings. Watches every key press of the application before the focused widget
// sees it; every other key, the fields' Ctrl+Z, Ctrl+Shift+Z, Ctrl+X, Ctrl+C, Ctrl+V and Ctrl+A
// included, goes on to the focused field. Main thread only.
#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

namespace qb::ui {

class QtPanelHost;

class WindowCommands : public QObject {
public:
    struct Actions {
        std::function<void()> quit;
        std::function<void()> showSettings;
    };
    // Starts watching at once; stops when destroyed.
    WindowCommands(const QtPanelHost& panels, Actions actions);
    ~WindowCommands() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Runs the command of a key press addressed to `keyWindow`; false when it is none.
    bool perform(QEvent* event, QWidget* keyWindow);

    const QtPanelHost& panels_;
    Actions actions_;
    QPointer<QWidget> main_;  // the panel activated last
};

}  // namespace qb::ui
