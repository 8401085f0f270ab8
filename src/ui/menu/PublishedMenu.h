// The tray menu's rows as a plain menu, for trays that draw an app's menu themselves: served on
// the session bus (com.canonical.dbusmenu) for the status-notifier item, whose host shows it on
// a right click on the icon. It follows the controller's state as the styled popup does; a
// chord shows as its row's shortcut unless the desktop (or another Quillbay) holds it, and the
// banner as a line that cannot be chosen.
#pragma once

#include <QDBusConnection>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ui/menu/TrayMenu.h"

namespace qb::ui {

class PublishedMenu {
public:
    // Where the menu is served on the bus; the status-notifier item names it.
    static constexpr const char* objectPath = "/MenuBar";

    // One item as the host lists it.
    struct Item {
        int id = 0;
        enum class Kind { row, separator, line } kind = Kind::row;  // a line cannot be chosen
        std::string label;  // as sent: an underscore doubled, since a single one marks a mnemonic
        std::vector<std::string> shortcut;
        friend bool operator==(const Item&, const Item&) = default;
    };

    // The model must outlive the menu.
    PublishedMenu(AppModel& model, MenuActions actions);
    ~PublishedMenu();
    PublishedMenu(const PublishedMenu&) = delete;
    PublishedMenu& operator=(const PublishedMenu&) = delete;

    // Serves the menu at objectPath on `bus` until the menu goes; false when it cannot.
    bool serve(QDBusConnection bus);

    // The items listed now, in order, and the layout's revision, which grows with each change.
    std::vector<Item> items() const;
    std::uint32_t revision() const;
    // What a host's click on the item does; an id no longer listed does nothing.
    void click(int id);

    // A chord as a shortcut for the host: the modifiers' words ("Control", "Alt", "Shift",
    // "Super") and the key's X keysym name ("space", "n", "Left", "F5", "bracketleft"), which
    // GTK's and Qt's menus both read; empty for a leader chord or text that is no chord.
    static std::vector<std::string> shortcut(std::string_view chord);

private:
    class Served;
    std::unique_ptr<Served> served_;
};

}  // namespace qb::ui
