/*
 * Turns the model's configuration, arrange-layer state and banner into an ordered list of entries.
 * Rows go through one local builder, which wraps each action so that it closes the menu, drops the
 * last chord result and then does its work; the banner and Quit are built by hand. The list is a
 * snapshot: titles, chords and notes are fixed at the call, while the actions reach the model when
 * they run, so a caller asks again after a change.
 */
#include "ui/menu/MenuEntry.h"

#include "app/AppModel.h"
#include "app/UpdateChecker.h"

namespace qb::ui {

std::vector<MenuEntry> menuEntries(AppModel& model, const std::function<void()>& closeFirst, std::function<void()> quit) {
    std::vector<MenuEntry> out;
    AppModel* m = &model;
    const auto row = [&](std::string title, std::optional<std::string> chord, look::KeycapTint tint, bool prominent,
                         MenuIcon icon, std::function<void()> act) {
        MenuEntry e;
        e.title = std::move(title);
        // A chord the desktop (or another Quillbay) holds is marked wherever the menu shows it.
        if (chord) e.heldNote = model.heldNote(*chord);
        // Moved only now, as the held note above still had to read it.
        e.chord = std::move(chord);
        e.tint = tint;
        e.prominent = prominent;
        e.icon = icon;
        e.action = [closeFirst, m, act = std::move(act)] {
            if (closeFirst) closeFirst();
            m->dropChordResult();
            act();
        };
        out.push_back(std::move(e));
        // An index rather than a reference, since a later push_back may move the entries.
        return out.size() - 1;
    };
    const auto divider = [&] {
        MenuEntry e;
        e.kind = MenuEntry::Kind::divider;
        out.push_back(std::move(e));
    };

    const auto& general = model.config().general;
    const bool on = model.arrangeLayer();
    row(on ? "Exit arrange layer" : "Enter arrange layer", general.arrangeLayerHotkey, look::KeycapTint::green, !on,
        on ? MenuIcon::logo : MenuIcon::logoMono, [m] { m->toggleArrangeLayer(); });
    row("New web app…", general.newAppHotkey, look::KeycapTint::blue, false, MenuIcon::plus, [m] { m->show("new-app"); });
    const auto& apps = model.config().apps;
    for (std::size_t i = 0; i < apps.size(); ++i) {
        const auto& spec = apps[i].spec;
        std::optional<std::string> chord;
        // An empty hotkey counts as none, so the row gets neither a chord nor a held note.
        if (spec.hotkey && !spec.hotkey->empty()) chord = spec.hotkey;
        // The action keeps its own copy, so it does not depend on the configuration's list staying
        // as it is.
        const std::string bundle = spec.bundleIdentifier;
        const std::size_t at =
            row(spec.name, chord, look::KeycapTint::blue, false, MenuIcon::appMark, [m, bundle] { m->openBundle(bundle); });
        out[at].appIndex = static_cast<int>(i);
    }
    divider();
    row("Settings…", std::nullopt, look::KeycapTint::neutral, false, MenuIcon::gear, [m] { m->show("settings"); });
    row("Check for Updates…", std::nullopt, look::KeycapTint::neutral, false, MenuIcon::refresh, [m] {
        // With no updater to be had the row does nothing more.
        if (UpdateChecker* updater = m->prepareUpdater()) updater->checkForUpdates();
    });
    if (!model.banner().empty()) {
        divider();
        MenuEntry banner;
        banner.kind = MenuEntry::Kind::banner;
        banner.title = model.banner();
        banner.success = model.bannerIsSuccess();
        out.push_back(std::move(banner));
    }
    divider();
    MenuEntry quitRow;
    quitRow.title = "Quit Quillbay";
    quitRow.action = [quit = std::move(quit)] {
        if (quit) quit();
    };
    out.push_back(std::move(quitRow));
    return out;
}

}  // namespace qb::ui
