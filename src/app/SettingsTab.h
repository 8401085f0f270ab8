// The tabs of the settings window, in tab-bar order, with their text names.
#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace qb {

enum class SettingsTab { apps, hotkeys, tiling, agents, general };

inline constexpr std::array<SettingsTab, 5> allSettingsTabs{SettingsTab::apps, SettingsTab::hotkeys,
                                                            SettingsTab::tiling, SettingsTab::agents,
                                                            SettingsTab::general};

constexpr std::string_view rawValue(SettingsTab tab) {
    switch (tab) {
        case SettingsTab::apps: return "apps";
        case SettingsTab::hotkeys: return "hotkeys";
        case SettingsTab::tiling: return "tiling";
        case SettingsTab::agents: return "agents";
        case SettingsTab::general: return "general";
    }
    return "apps";
}

// Exactly one of the five words; anything else gives nothing.
constexpr std::optional<SettingsTab> settingsTab(std::string_view text) {
    for (SettingsTab tab : allSettingsTabs) {
        if (rawValue(tab) == text) return tab;
    }
    return std::nullopt;
}

}  // namespace qb
