// The autostart entry reuses the desktop-entry text of web-app bundles, so a program path with
// quotes, spaces, "%" or line breaks can never add an argument or a key.
#include "app/LoginItem.h"

#include <filesystem>

#include "core/paths/QuillbayPaths.h"
#include "core/paths/AtomicFile.h"
#include "core/paths/RegularFile.h"
#include "core/web/DesktopEntry.h"

namespace qb::LoginItem {

namespace {
constexpr std::size_t entryLimit = 64 * 1024;
}

std::string entryPath(const UserFolders& folders) {
    return QuillbayPaths::autostartDirectory(folders) + "/" + std::string(identifier) + ".desktop";
}

std::string entryText(std::string_view program) {
    DesktopEntry::Fields fields;
    fields.name = "Quillbay";
    fields.executable = std::string(program);
    fields.icon = std::string(identifier);  // the tray app's icon, installed in the icon theme
    fields.startupWMClass = std::string(windowClass);
    return DesktopEntry::text(fields);
}

bool isEnabled(const UserFolders& folders, std::string_view program) {
    const auto text = RegularFile::read(entryPath(folders), entryLimit);
    return text && *text == entryText(program);
}

void setEnabled(bool enabled, const UserFolders& folders, std::string_view program) {
    const std::string path = entryPath(folders);
    if (enabled) {
        AtomicFile::write(entryText(program), path, 0644);
        return;
    }
    std::filesystem::remove(path);  // throws on failure; a missing file is fine
}

}  // namespace qb::LoginItem
