// Gives a top-level window one of three looks and keeps it: slim (no system title bar; the
// content draws its own), panel (slim, and dragged by any part of its background), standard
// (the window manager's title bar). The hidden title bar is a frameless window with invisible
// resize edges; a guard object living on the window puts the look back after activation,
// resizes and state changes. Per-window marks are properties of the window; there is no table
// of windows. Main thread only.
#pragma once

#include <functional>

class QWidget;
class QMouseEvent;

namespace qb::ui {

namespace WindowChromeInstaller {

// The window is sized by its owner; chrome never resizes it.
void markPresized(QWidget* window);
void applySlim(QWidget* window);
void applyPanel(QWidget* window);
void applyStandard(QWidget* window);
// Slim and panel windows only: frameless again, resize edges on top, content pinned. A window
// the window manager decorated until now keeps the height of the title bar it loses.
void concealSystemTitlebar(QWidget* window);
// Shrinks a slim window once by that title bar's height, its top edge kept, so it is as tall as
// its content was under the bar; never a presized window, and only for a bar between 12 and 64
// pixels on a window that stays taller than 160. Nothing calls it yet.
void absorbTitlebarIfNeeded(QWidget* window);

bool wantsSlim(const QWidget* window);
bool isPresized(const QWidget* window);
bool isAbsorbed(const QWidget* window);
bool movableByBackground(const QWidget* window);
// Whether the window carries its guard (installed once, on the first slim or panel look).
bool hasGuard(const QWidget* window);

}  // namespace WindowChromeInstaller

// Moves the window of `from` with the pointer once it has gone the drag distance from `press`
// (the mouse-down) with the button held: the window manager's move when it offers one, else by
// hand until the button is released. A click leaves the window where it is.
void startWindowDrag(QWidget* from, const QMouseEvent* press);

// Tests observe drags through this: when set, it is called instead of moving the window, as the
// move would start.
using WindowDragHook = std::function<void(QWidget* window)>;
void setWindowDragHook(WindowDragHook hook);

}  // namespace qb::ui
