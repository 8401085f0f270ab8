// Desktop registration of web-app bundles, the Linux counterpart of registering an app bundle
// with the system's app database.
#include "core/web/DesktopRegistration.h"

#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <vector>

#include "core/base/QuillbayError.h"
#include "core/paths/AtomicFile.h"
#include "core/paths/CreatedPaths.h"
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

bool somethingAt(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

// A symbolic link made under a temporary name and renamed into place, so the launcher is never
// missing while it is replaced.
void linkAtomically(const std::string& target, const std::string& path) {
    const fs::path link(path);
    fs::create_directories(link.parent_path());
    const fs::path temporary = link.parent_path() / ("." + link.filename().string() + ".new");
    fs::remove(temporary);
    fs::create_symlink(target, temporary);
    fs::rename(temporary, link);
}

}  // namespace

std::string entryPath(const UserFolders& folders, std::string_view bundleIdentifier) {
    return QuillbayPaths::applicationsDirectory(folders) + "/" + DesktopEntry::fileId(bundleIdentifier) + ".desktop";
}

std::string iconPath(const UserFolders& folders, std::string_view bundleIdentifier) {
    return QuillbayPaths::iconsDirectory(folders) + "/" + DesktopEntry::fileId(bundleIdentifier) + ".png";
}

std::string launcherPath(const UserFolders& folders, std::string_view bundleIdentifier) {
    return QuillbayPaths::applicationSupport(folders) + "/launchers/" + DesktopEntry::fileId(bundleIdentifier);
}

void requireOwnEntry(const UserFolders& folders, std::string_view bundleIdentifier, bool removing) {
    if (bundleIdentifier.empty()) return;
    const std::string entry = entryPath(folders, bundleIdentifier);
    if (!somethingAt(entry)) return;
    const auto text = RegularFile::read(entry);
    if (text && DesktopEntry::writtenFor(*text, bundleIdentifier)) return;
    std::string message = "Quillbay left " + entry + " alone: it is a desktop entry Quillbay did not write.";
    if (removing) message += " Nothing was deleted.";
    throw QuillbayError::config(std::move(message));
}

void registerBundle(const UserFolders& folders, std::string_view bundlePath, std::string_view bundleIdentifier,
                    CreatedPaths* created) {
    if (bundleIdentifier.empty()) return;
    requireOwnEntry(folders, bundleIdentifier, false);
    // Exec must be absolute: the desktop starts it from its own working folder.
    const fs::path bundle = fs::absolute(fs::path(std::string(bundlePath))).lexically_normal();
    const auto note = [created](const std::string& path) {
        if (created && !somethingAt(path)) created->add(path);
    };

    DesktopEntry::Fields fields;
    fields.name = displayName(bundle);
    fields.executable = webHostExecutable(bundle.string());
    fields.startupWMClass = std::string(bundleIdentifier);
    fields.categories = "Network;";  // a web app is filed among the network programs
    fields.owner = std::string(bundleIdentifier);

    const std::string launcher = launcherPath(folders, bundleIdentifier);
    if (fields.executable.find('%') != std::string::npos && launcher.find('%') == std::string::npos) {
        note(launcher);
        linkAtomically(fields.executable, launcher);
        fields.executable = launcher;
    } else {
        fs::remove(launcher);  // a link left from a name that held a "%"
    }

    const std::string icon = iconPath(folders, bundleIdentifier);
    const auto icns = RegularFile::read((bundle / "Contents" / "Resources" / "AppIcon.icns").string(), iconLimit);
    std::optional<std::vector<std::uint8_t>> png;
    if (icns) png = IcnsImages::largestPNG({reinterpret_cast<const std::uint8_t*>(icns->data()), icns->size()});
    if (png) {
        note(icon);
        AtomicFile::write(std::span<const std::uint8_t>(*png), icon, fileMode);
        fields.icon = icon;
    } else {
        fs::remove(icon);  // an icon left from an earlier registration
    }
    const std::string entry = entryPath(folders, bundleIdentifier);
    note(entry);
    AtomicFile::write(DesktopEntry::text(fields), entry, fileMode);
}

void unregisterBundle(const UserFolders& folders, std::string_view bundleIdentifier) {
    if (bundleIdentifier.empty()) return;
    requireOwnEntry(folders, bundleIdentifier, true);
    fs::remove(entryPath(folders, bundleIdentifier));
    fs::remove(iconPath(folders, bundleIdentifier));
    fs::remove(launcherPath(folders, bundleIdentifier));
}

}  // namespace qb::DesktopRegistration
