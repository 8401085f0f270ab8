// The running tray app, assembled: the real desktop, the controller, the tray icon, the
// single-instance claim and the quit signals. main() only makes one and runs the loop.
#pragma once

#include <QObject>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/paths/UserFolders.h"

namespace qb {
class AppModel;
namespace linux_desktop {
class LinuxDesktop;
}
}  // namespace qb

namespace qb::ui {
class QtOverlays;
class QtPanelHost;
class WindowCommands;
}

namespace qb::tray {

class QuitSignals;
class SingleInstance;
class TrayIcon;

class TrayApp {
public:
    // How long a panel may take to arrive before the app says it has no tray.
    static constexpr int trayGraceMs = 10000;
    // When the arrange layer's panel window is made ahead, after start: past the first moments,
    // when a script that started the app sends its first commands, so that they are not kept
    // waiting by it (the first window loads the fonts).
    static constexpr int panelAheadMs = 500;
    static constexpr std::string_view noTrayTitle = "Quillbay runs without a tray icon";
    static constexpr std::string_view noTrayBody =
        "This desktop shows no tray. Open Quillbay from your applications to reach its Settings.";

    struct Options {
        UserFolders folders;
        std::optional<std::int64_t> setupStep;  // probe mode when set
        std::optional<std::string> hostBinary;
    };

    // Needs a QApplication. Throws QuillbayError when no X server answers.
    explicit TrayApp(Options options);
    ~TrayApp();

    // False when another app runs for this user and display (it was asked to show Settings),
    // or when no single-instance lock could be made (failure() then says why).
    bool claimed() const { return claimed_; }
    // The sentence for the user when the lock could not be made; empty otherwise.
    const std::string& failure() const { return failure_; }
    AppModel& model() { return *model_; }

    // Marks the controller as quitting and ends the event loop.
    void quit();

private:
    // Asks the desktop, off the main thread, whether its panels are dark; the tray mark takes
    // the answer. One reading at a time: a call during one reads again after it.
    void readDesktopAppearance();

    // The context of the app's delayed tasks: they are dropped with the app, not left to run
    // on a QApplication that outlives it (a test that makes and ends apps in one process).
    QObject tasks_;
    bool claimed_ = false;
    std::string failure_;
    std::unique_ptr<SingleInstance> instance_;
    std::unique_ptr<linux_desktop::LinuxDesktop> desktop_;
    std::unique_ptr<ui::QtOverlays> overlays_;  // the arrange layer's windows
    std::unique_ptr<ui::QtPanelHost> panels_;   // settings, setup and new-web-app windows
    std::unique_ptr<ui::WindowCommands> windowCommands_;  // their Ctrl+W, Ctrl+M, Ctrl+Q, Ctrl+,
    std::unique_ptr<AppModel> model_;
    std::unique_ptr<TrayIcon> icon_;
    std::unique_ptr<QuitSignals> signals_;
    std::string home_;
    bool appearanceReading_ = false;
    bool appearanceAgain_ = false;
};

}  // namespace qb::tray

