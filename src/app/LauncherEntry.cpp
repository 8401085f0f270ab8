// Built on the autostart entry, so both run the same program under the same window class.
#include "app/LauncherEntry.h"

#include "app/LoginItem.h"

namespace qb::LauncherEntry {

std::string text(std::string_view program) {
    static_assert(iconName == LoginItem::identifier, "the autostart entry names the same icon");
    return LoginItem::entryText(program) + "Comment=Tile windows, bind chords to apps and turn sites into web apps\n" +
           "Categories=Utility;\n";
}

}  // namespace qb::LauncherEntry
