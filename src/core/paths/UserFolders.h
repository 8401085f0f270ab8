// The base folders of one user: the home folder and the XDG base directories, read once from
// the environment at a program's start, so the tool, the tray app and the web host derive the
// same places from the same variables.
#pragma once

#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/paths/OwnFolder.h"

namespace qb {

struct UserFolders {
    // Reads one environment variable: its value, or nullopt when it is not set.
    using Lookup = std::function<std::optional<std::string>(std::string_view name)>;

    std::string home;
    std::string dataHome;    // $XDG_DATA_HOME, else home + "/.local/share"
    std::string configHome;  // $XDG_CONFIG_HOME, else home + "/.config"
    // $XDG_RUNTIME_DIR when it names a folder owned by this user, else empty.
    std::string runtimeDir;
    // The absolute entries of $XDG_DATA_DIRS, else /usr/local/share and /usr/share.
    std::vector<std::string> dataDirs;
    // Why the programs must not run with these folders, in one sentence for the user: HOME is
    // not an absolute path, or not even the home's default place for Quillbay's own folders is
    // safe (OwnFolder). Empty when they may.
    std::string refusal;
    // One sentence for each place of the XDG variables that was passed over for the home's
    // default, naming it and why ("Quillbay does not use /x/quillbay: it belongs to another
    // user; it uses /home/ann/.local/share/quillbay instead.").
    std::vector<std::string> passedOver;

    UserFolders() = default;
    // The folders of `home` as if no XDG variable were set.
    explicit UserFolders(std::string home);

    // An XDG variable that is unset, empty or not an absolute path is ignored, as the XDG
    // base-directory rules say. The runtime folder is taken only when it is a folder owned by
    // the effective user; a missing one is made first (mode 0700).
    // Quillbay's own folders in each place (state, web apps, their data and icons, launcher
    // entries; configuration and autostart; the runtime folder's quillbay/) must pass
    // OwnFolder::problem: a variable's place that does not is passed over for the home's
    // default (the runtime folder for the state folder), and a default that does not sets
    // `refusal`. A relative home sets `refusal` too.
    static UserFolders fromEnvironment(std::string home, const Lookup& lookup);
    // The same, reading the process environment.
    static UserFolders fromEnvironment(std::string home);

private:
    // `variable`'s place when every own folder in it is safe, else `fallback`; notes what
    // was passed over, and sets `refusal` when `fallback` is not safe either.
    std::string chosen(const std::optional<std::string>& variable, const std::string& fallback, std::string_view name,
                       std::initializer_list<std::string_view> ownFolders, OwnFolder::Memo& memo);
};

}  // namespace qb
