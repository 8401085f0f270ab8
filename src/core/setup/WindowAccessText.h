// What the user reads about window access on X11: it is on while an EWMH window manager runs,
// there is nothing to grant, and a Wayland session cannot have it at all. The setup window's
// window-access step and the doctor say the same.
#pragma once

#include <string_view>

namespace qb::WindowAccessText {

// The step's status line.
inline constexpr std::string_view on = "Window access is on";
inline constexpr std::string_view off = "Window access is off";

// The sentence under the status line.
inline constexpr std::string_view onDetail = "A window manager runs, so Quillbay can move and resize your windows.";
inline constexpr std::string_view offDetail =
    "No window manager runs yet. Once one runs (your desktop session starts one), this step moves on by itself.";
// A command that moves windows, while none can be moved.
inline constexpr std::string_view cannotMove = "No window manager runs, so Quillbay cannot move windows.";
// Under the status line and as the doctor's failing window-access check.
inline constexpr std::string_view waylandSession =
    "Quillbay needs an X11 session, and this is a Wayland one: log out, pick an X11 session at the login screen "
    "(such as \"GNOME on Xorg\" under the gear button), and log in again.";

}  // namespace qb::WindowAccessText
