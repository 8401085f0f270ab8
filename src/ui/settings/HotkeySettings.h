// The Hotkeys tab: the saved shortcuts with a row that adds an app hotkey, the four built-in
// chords and the 27 arrange-layer key bindings, each a chord field saved with Return.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "ui/kit/ScrollPage.h"
#include "ui/kit/Subscription.h"
#include "ui/forms/SettingsRules.h"

namespace qb {
class AppModel;
}

namespace qb::ui::kit {
class Label;
class TextField;
}  // namespace qb::ui::kit

namespace qb::ui {

class BannerBlock;
class HotkeyDraft;
class SavedShortcutList;
class ThemeButton;

class HotkeySettings : public kit::ScrollPage {
public:
    explicit HotkeySettings(AppModel& model, QWidget* parent = nullptr);
    ~HotkeySettings() override;
    HotkeyDraft* general(SettingsRules::GeneralChord chord) const { return general_.at(chord); }
    HotkeyDraft* binding(const std::string& id) const;

private:
    void refresh();
    // "Set", and Return in either field of its row: sets the hotkey when both fields hold text,
    // then empties them.
    void addHotkey();
    // Each chord field of a chord the desktop holds says so.
    void showHeld();
    // One preview column for every chord row, as wide as the widest row's keycaps need.
    void alignPreviews();
    // The controller's answer to the last write: its refusal, or nothing when it stored.
    std::optional<std::string> refusal() const;
    AppModel& model_;
    SavedShortcutList* list_;
    kit::Label* about_;
    kit::TextField* chord_;
    kit::TextField* target_;
    ThemeButton* set_;
    std::map<SettingsRules::GeneralChord, HotkeyDraft*> general_;
    struct Binding {
        HotkeyDraft* draft;
        kit::Label* note;
    };
    std::map<std::string, Binding> bindings_;
    BannerBlock* banner_;
    std::unique_ptr<kit::Subscription<AppModel>> subscription_;
};

}  // namespace qb::ui
