// The chrome a web app's main window and its popups share: their sizes, the slim host with the
// app's name, letter mark and hotkey label, and where a new window opens.
#pragma once

#include <string>

class QRect;
class QWidget;

namespace qb::ui {
class SlimWindowHost;
}

namespace qb::webhost {

struct HostSetup;

namespace AppChrome {

inline constexpr int mainWidth = 1100, mainHeightStandard = 760;
inline constexpr int popupWidth = 900, popupHeightStandard = 680;
inline constexpr int slimBarHeight = 28;

// The web app's hotkey as config.toml has it now ("" without one).
std::string hotkeyLabel(const HostSetup& setup);

// A slim host whose bar shows the app's name, its letter mark and `hotkey`.
ui::SlimWindowHost* makeSlimHost(const HostSetup& setup, const std::string& hotkey, QWidget* parent);

// Centres the window's frame on the primary screen's available area.
void centre(QWidget* window);

// Gives a window whose decorations just changed its outer frame `outer` again: a frameless
// window at once; a framed one as soon as the window manager has framed it and told its
// frame's sizes (the manager puts a new frame where the window was, with the content's size).
void keepOuterFrame(QWidget* window, const QRect& outer);

// Where a frameless window with the outer frame `outer` is shown again once it is to get the
// manager's frame: at the same corner, half as wide and half as high. Shown as large as the tile,
// its frame would reach beyond it, and a manager that finds a new window at least as tall (or as
// wide) as the work area maximizes it that way (KWin); keepOuterFrame gives it the tile after.
QRect placeBeforeFraming(const QRect& outer);

}  // namespace AppChrome
}  // namespace qb::webhost
