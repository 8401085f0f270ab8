// Desktop registration of web-app bundles, the Linux counterpart of registering an app bundle
// with the system's app database.
#include "core/web/DesktopRegistration.h"

#include <filesystem>
#include <optional>
#include <vector>

#include "core/paths/AtomicFile.h"
#include "core/paths/QuillbayPaths.h"
#include "core/paths/RegularFile.h"
#include "core/web/DesktopEntry.h"
#include "core/web/HostRefresh.h"
#include "core/web/IcnsImages.h"
#include "core/web/PlistReader.h"

namespace qb::DesktopRegistration {

namespace fs = std::filesystem;

namespace {

constexpr std::uint16_t fileMode = 0644;
// An icon file larger than this is not a real icon; registration goes on without one.
constexpr size_t iconLimit = 64 * 1024 * 1024;

std::string displayName(const fs::path& bundle) {
    if (const auto plist = PlistReader::readFile((bundle / "Contents" / "Info.plist").string())) {
        for (const char* key : {"CFBundleDisplayName", "CFBundleName"}) {
            if (auto name = plist->stringFor(key); name && !name->empty()) return *name;
        }
    }
    std::string folder = bundle.filename().string();
    if (folder.size() > 4 && folder.ends_with(".app")) folder.resize(folder.size() - 4);
    return folder;
}

}  // namespace

std::string entryPath(const UserFolders& folders, std::string_view bundleIdentifier) {
    return QuillbayPaths::applicationsDirectory(folders) + "/" + DesktopEntry::fileId(bundleIdentifier) + ".desktop";
}

std::string iconPath(const UserFolders& folders, std::string_view bundleIdentifier) {
    return QuillbayPaths::iconsDirectory(folders) + "/" + DesktopEntry::fileId(bundleIdentifier) + ".png";
}

void registerBundle(const UserFolders& folders, std::string_view bundlePath, std::string_view bundleIdentifier) {
    if (bundleIdentifier.empty()) return;
    // Exec must be absolute: the desktop starts it from its own working folder.
    const fs::path bundle = fs::absolute(fs::path(std::string(bundlePath))).lexically_normal();

    DesktopEntry::Fields fields;
    fields.name = displayName(bundle);
    fields.executable = webHostExecutable(bundle.string());
    fields.startupWMClass = std::string(bundleIdentifier);

    const std::string icon = iconPath(folders, bundleIdentifier);
    const auto icns = RegularFile::read((bundle / "Contents" / "Resources" / "AppIcon.icns").string(), iconLimit);
    std::optional<std::vector<std::uint8_t>> png;
    if (icns) png = IcnsImages::largestPNG({reinterpret_cast<const std::uint8_t*>(icns->data()), icns->size()});
    if (png) {
        AtomicFile::write(std::span<const std::uint8_t>(*png), icon, fileMode);
        fields.icon = icon;
    } else {
        fs::remove(icon);  // an icon left from an earlier registration
    }
    AtomicFile::write(DesktopEntry::text(fields), entryPath(folders, bundleIdentifier), fileMode);
}

void unregisterBundle(const UserFolders& folders, std::string_view bundleIdentifier) {
    if (bundleIdentifier.empty()) return;
    fs::remove(entryPath(folders, bundleIdentifier));
    fs::remove(iconPath(folders, bundleIdentifier));
}

}  // namespace qb::DesktopRegistration
