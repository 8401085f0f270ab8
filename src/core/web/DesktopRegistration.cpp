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

bool isFolder(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Whatever is at the path is an entry Quillbay wrote for the identifier (read without blocking:
// a FIFO there is not ours).
bool isOurs(const std::string& entry, std::string_view bundleIdentifier) {
    const auto text = RegularFile::read(entry);
    return text && DesktopEntry::writtenFor(*text, bundleIdentifier);
}

// The folders a desktop looks for applications in: the user's first, then the system's.
std::vector<std::string> applicationFolders(const UserFolders& folders) {
    std::vector<std::string> places{QuillbayPaths::applicationsDirectory(folders)};
    for (const std::string& dir : folders.dataDirs) places.push_back(dir + (dir.ends_with('/') ? "" : "/") + "applications");
    return places;
}

// Everything in `folder` and below that goes by the desktop-file id `id`, the path below the
// folder with "/" read as "-": "<id>.desktop", and the same, for the rest of the id, in each
// subfolder named after a part of the id that ends before a "-". `visits` bounds the folders
// looked into.
void entriesWithId(const std::string& folder, std::string_view id, std::vector<std::string>& found, int& visits) {
    if (visits-- <= 0) return;
    const std::string direct = folder + "/" + std::string(id) + ".desktop";
    if (somethingAt(direct)) found.push_back(direct);
    for (std::size_t dash = id.find('-'); dash != std::string_view::npos; dash = id.find('-', dash + 1)) {
        const std::string_view part = id.substr(0, dash);
        if (part.empty() || part == "." || part == "..") continue;
        const std::string subfolder = folder + "/" + std::string(part);
        if (isFolder(subfolder)) entriesWithId(subfolder, id.substr(dash + 1), found, visits);
    }
}

QuillbayError refusal(const std::string& entry, bool removing) {
    std::string message = "Quillbay left " + entry + " alone: it is a desktop entry Quillbay did not write.";
    if (removing) message += " Nothing was deleted.";
    return QuillbayError::config(std::move(message));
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
    if (removing) {
        const std::string entry = entryPath(folders, bundleIdentifier);
        if (somethingAt(entry) && !isOurs(entry, bundleIdentifier)) throw refusal(entry, true);
        return;
    }
    const std::string id = DesktopEntry::fileId(bundleIdentifier);
    int visits = 256;
    for (const std::string& place : applicationFolders(folders)) {
        std::vector<std::string> found;
        entriesWithId(place, id, found, visits);
        for (const std::string& entry : found) {
            if (!isOurs(entry, bundleIdentifier)) throw refusal(entry, false);
        }
    }
}

namespace {

// An atomic write whose failure names the file it was for, not its temporary file.
void writeNamed(std::span<const std::uint8_t> bytes, const std::string& path) {
    try {
        AtomicFile::write(bytes, path, fileMode);
    } catch (const fs::filesystem_error& error) {
        throw fs::filesystem_error(error.what(), path, error.code());
    }
}

}  // namespace

void requireFreeId(const UserFolders& folders, std::string_view bundleIdentifier) {
    try {
        requireOwnEntry(folders, bundleIdentifier, false);
    } catch (const QuillbayError&) {
        // Our entry, written before another program's came (or by a version that did not look),
        // would go on hiding that program under its id: it goes.
        const std::string entry = entryPath(folders, bundleIdentifier);
        if (isOurs(entry, bundleIdentifier)) {
            std::error_code ignored;
            fs::remove(entry, ignored);
            fs::remove(iconPath(folders, bundleIdentifier), ignored);
            fs::remove(launcherPath(folders, bundleIdentifier), ignored);
        }
        throw;
    }
}

void registerBundle(const UserFolders& folders, std::string_view bundlePath, std::string_view bundleIdentifier,
                    CreatedPaths* created) {
    if (bundleIdentifier.empty()) return;
    requireFreeId(folders, bundleIdentifier);
    // Exec must be absolute: the desktop starts it from its own working folder.
    const fs::path bundle = fs::absolute(fs::path(std::string(bundlePath))).lexically_normal();
    const auto note = [created](const std::string& path) {
        if (!created || somethingAt(path)) return;
        created->addMissingFolders(fs::path(path).parent_path().string());
        created->add(path);
    };

    DesktopEntry::Fields fields;
    fields.name = displayName(bundle);
    fields.executable = webHostExecutable(bundle.string());
    fields.startupWMClass = std::string(bundleIdentifier);
    fields.categories = "Network;";  // a web app is filed among the network programs
    fields.owner = std::string(bundleIdentifier);

    fs::remove(launcherPath(folders, bundleIdentifier));  // an older version's link, no longer used

    const std::string icon = iconPath(folders, bundleIdentifier);
    const auto icns = RegularFile::read((bundle / "Contents" / "Resources" / "AppIcon.icns").string(), iconLimit);
    std::optional<std::vector<std::uint8_t>> png;
    if (icns) png = IcnsImages::largestPNG({reinterpret_cast<const std::uint8_t*>(icns->data()), icns->size()});
    if (png) {
        note(icon);
        writeNamed(std::span<const std::uint8_t>(*png), icon);
        fields.icon = icon;
    } else {
        fs::remove(icon);  // an icon left from an earlier registration
    }
    const std::string entry = entryPath(folders, bundleIdentifier);
    note(entry);
    const std::string text = DesktopEntry::text(fields);
    writeNamed(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), entry);
}

void unregisterBundle(const UserFolders& folders, std::string_view bundleIdentifier) {
    if (bundleIdentifier.empty()) return;
    requireOwnEntry(folders, bundleIdentifier, true);
    fs::remove(entryPath(folders, bundleIdentifier));
    fs::remove(iconPath(folders, bundleIdentifier));
    fs::remove(launcherPath(folders, bundleIdentifier));
}

}  // namespace qb::DesktopRegistration
