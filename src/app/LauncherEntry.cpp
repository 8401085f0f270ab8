// Built on the autostart entry, so both run the same program under the same window class.
#include "app/LauncherEntry.h"

#include "app/LoginItem.h"
#include "core/web/DesktopEntry.h"

namespace qb::LauncherEntry {

std::string text(std::string_view program) {
    return LoginItem::entryText(program) + "Icon=" + DesktopEntry::escapeValue(iconName) + "\n" +
           "Comment=Tile windows, bind chords to apps and turn sites into web apps\n" + "Categories=Utility;\n";
}

}  // namespace qb::LauncherEntry
