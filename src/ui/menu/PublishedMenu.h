// The tray menu's rows as a plain menu, for trays that draw an app's menu themselves: the tray
// icon hands it to a status-notifier host over D-Bus, which shows it on a right click on the
// icon. It follows the controller's state as the styled popup does; a chord shows as its row's
// shortcut unless the desktop (or another Quillbay) holds it, and the banner as a line that
// cannot be chosen.
#pragma once

#include <QKeySequence>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ui/menu/TrayMenu.h"

class QMenu;

namespace qb::ui {

class PublishedMenu {
public:
    // The model must outlive the menu.
    PublishedMenu(AppModel& model, MenuActions actions);
    ~PublishedMenu();
    PublishedMenu(const PublishedMenu&) = delete;
    PublishedMenu& operator=(const PublishedMenu&) = delete;

    QMenu* menu() const { return menu_.get(); }

    // The shortcut a chord shows as: none for a leader chord or text that is no chord.
    static QKeySequence shortcut(std::string_view chord);

private:
    // Lists the controller's rows again when they changed.
    void refresh();

    AppModel& model_;
    MenuActions actions_;
    std::unique_ptr<QMenu> menu_;
    // What the menu lists now, one line per entry, to tell a change from a repeat.
    std::vector<std::string> listed_;
    bool refreshQueued_ = false;
    std::uint64_t listener_ = 0;
};

}  // namespace qb::ui
