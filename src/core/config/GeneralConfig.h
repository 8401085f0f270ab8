// The eighteen general settings of config.toml.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "core/config/WindowChrome.h"

namespace qb {

// Chord texts are kept as the user wrote them; consumers parse them. The member initialisers
// are the defaults of the file's [general] table (an empty [tile_hotkeys] map: the bindings'
// own chords apply).
struct GeneralConfig {
    bool launchAtLogin = false;
    bool animateTiles = true;
    double tileGap = 0;  // points
    WindowChrome windowChrome = WindowChrome::slim;
    std::string arrangeLayerHotkey = "ctrl+opt+cmd+space";
    bool agentHotkeyEnabled = true;
    std::string agentHotkey = "ctrl+opt+cmd+a";
    std::string newAppHotkey = "ctrl+opt+cmd+n";
    std::string layoutHotkey = "ctrl+opt+cmd+p";
    bool cycleWindows = true;
    bool hideOnRepeat = false;
    std::string leaderKey;  // empty: no leader key
    std::map<std::string, std::string> tileHotkeys;  // binding id to chord text, overrides only
    std::vector<std::string> agentCommand;  // program first; empty: none set
    std::string terminalBundleIdentifier = "x-terminal-emulator";
    bool autoTile = false;
    bool onboardingComplete = false;
    bool checkForUpdates = true;

    friend bool operator==(const GeneralConfig&, const GeneralConfig&) = default;
};

}  // namespace qb
