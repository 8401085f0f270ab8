// Icon files of a saved app; see SavedAppIcons.h.
#include "ui/theme/SavedAppIcons.h"

#include <exception>

#include "core/paths/QuillbayPaths.h"
#include "core/web/BundleFolder.h"
#include "core/web/DesktopRegistration.h"

namespace qb::ui {

std::vector<std::string> savedAppIconFiles(const UserFolders& folders, const std::optional<std::string>& iconPath,
                                           std::string_view bundleIdentifier, std::string_view name) {
    std::vector<std::string> files;
    if (iconPath && !iconPath->empty()) files.push_back(*iconPath);
    if (!bundleIdentifier.empty()) files.push_back(DesktopRegistration::iconPath(folders, bundleIdentifier));
    try {
        files.push_back(BundleFolder::bundlePath(QuillbayPaths::appsDirectory(folders), std::string(name)) +
                        "/Contents/Resources/AppIcon.icns");
    } catch (const std::exception&) {
        // A name that cannot be a folder has no bundle.
    }
    return files;
}

}  // namespace qb::ui
