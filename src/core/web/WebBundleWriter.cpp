// Bundle writes. Paths come from BundleFolder, so a bundle always sits directly in the apps
// folder; removal additionally checks what it is about to delete, because the folder's
// contents can be changed by hand between the configuration and the disk.
#include "core/web/WebBundleWriter.h"

#include <cctype>
#include <filesystem>
#include <fstream>

#include "core/base/QuillbayError.h"
#include "core/identity/SHA1.h"
#include "core/paths/AtomicFile.h"
#include "core/paths/RegularFile.h"
#include "core/web/BundleSigning.h"
#include "core/web/DesktopRegistration.h"
#include "core/web/HostRefresh.h"
#include "core/web/PlistReader.h"
#include "core/base/UnicodeText.h"

namespace qb::WebBundleWriter {

namespace fs = std::filesystem;

namespace {

constexpr std::uint16_t fileMode = 0644;
// The largest web-host program copied into a bundle.
constexpr std::size_t hostLimit = 512u << 20;

QuillbayError describe(const fs::filesystem_error& error) {
    std::string reason = error.code().message();
    if (!reason.empty()) reason[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(reason[0])));
    if (error.path1().empty()) return QuillbayError::failed(reason + ".");
    return QuillbayError::failed(reason + ": " + error.path1().string() + ".");
}

// Runs a file-system step, turning the library's exception into the core's error.
template <typename Step>
void fileSystem(Step&& step) {
    try {
        step();
    } catch (const fs::filesystem_error& error) {
        throw describe(error);
    }
}

fs::path contentsOf(const std::string& bundlePath) { return fs::path(bundlePath) / "Contents"; }

// The program is written beside its place and renamed into it once whole, so a launcher never
// finds a truncated copy, and the one in place stays until the new one is complete. A program
// that cannot be read throws QuillbayError::failed naming it; a write that fails throws the
// file system's error naming the executable.
void copyHost(const std::string& hostBinary, const std::string& bundlePath) {
    const std::string executable = webHostExecutable(bundlePath);
    std::error_code error;
    const std::optional<std::string> program = RegularFile::read(hostBinary, error, hostLimit);
    if (!program) {
        std::string reason = (error ? error : std::make_error_code(std::errc::io_error)).message();
        if (!reason.empty()) reason[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(reason[0])));
        throw QuillbayError::failed("Could not read " + hostBinary + ": " + reason + ".");
    }
    try {
        // A link planted at the executable's place is replaced, not followed.
        std::error_code probe;
        if (fs::is_symlink(fs::symlink_status(executable, probe))) fs::remove(executable);
        AtomicFile::write(
            std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(program->data()), program->size()),
            executable, 0755);
        fs::permissions(executable, fs::perms(0755), fs::perm_options::replace);
    } catch (const fs::filesystem_error& failure) {
        throw fs::filesystem_error(failure.what(), executable, failure.code());
    }
}

// "Could not write <path>: <the system's reason>." for a step of a new web app.
QuillbayError unwritten(const std::string& path, const std::error_code& code) {
    std::string reason = code.message();
    if (!reason.empty()) reason[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(reason[0])));
    return QuillbayError::failed("Could not write " + path + ": " + reason + ".");
}

// The ad-hoc signature, then the desktop entry. Failures are not reported: a bundle that
// could not be registered still works when opened from its folder. Another program's entry in
// the way is, as the user must learn why the launcher does not show the app. An empty home
// would put the entry under "/.local", so it registers nothing.
void signAndRegister(const std::string& bundlePath, std::string_view identifier, const UserFolders& folders,
                     CreatedPaths* created = nullptr) {
    BundleSigning::signAdHoc(bundlePath, identifier);
    if (folders.home.empty()) return;
    try {
        DesktopRegistration::registerBundle(folders, bundlePath, identifier, created);
    } catch (const QuillbayError&) {
        throw;
    } catch (const std::exception&) {
    }
}

bool somethingAt(const fs::path& path) {
    std::error_code error;
    return fs::exists(fs::symlink_status(path, error));
}

bool isReadable(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    char probe = 0;
    return in && (in.read(&probe, 1) || in.eof()) && !in.bad();
}

}  // namespace

void install(const WebAppBundlePlan& plan, const std::optional<std::string>& hostBinary,
             std::span<const std::uint8_t> icon, const UserFolders& folders, CreatedPaths* created) {
    const fs::path contents = contentsOf(plan.bundlePath);
    std::error_code probe;
    const bool registers = hostBinary && fs::exists(*hostBinary, probe) && !folders.home.empty();
    // A web app is written whole or not at all: an id that another program's desktop entry goes
    // by is refused before anything is written, not after the bundle is in place.
    if (registers) DesktopRegistration::requireFreeId(folders, plan.bundleIdentifier);
    if (created && !somethingAt(plan.bundlePath)) {
        created->addMissingFolders(fs::path(plan.bundlePath).parent_path().string());
        created->add(plan.bundlePath);
    }
    bool copied = false;
    try {
        fs::create_directories(contents / "MacOS");
        fs::create_directories(contents / "Resources");
        AtomicFile::write(plan.infoPlist(), (contents / "Info.plist").string(), fileMode);
        AtomicFile::write(plan.stubJSON(), (contents / "Resources" / "stub.json").string(), fileMode);
        // Atomic as well: a symbolic link planted at the icon's place is replaced, not followed.
        AtomicFile::write(icon, (contents / "Resources" / "AppIcon.icns").string(), fileMode);
        if (hostBinary && fs::exists(*hostBinary)) {
            copyHost(*hostBinary, plan.bundlePath);
            copied = true;
        }
    } catch (const fs::filesystem_error& error) {
        throw unwritten(plan.bundlePath, error.code());
    }
    if (!copied) return;
    BundleSigning::signAdHoc(plan.bundlePath, plan.bundleIdentifier);
    if (folders.home.empty()) return;
    // A new web app is whole only with its entry and icon: a failure here is reported.
    try {
        DesktopRegistration::registerBundle(folders, plan.bundlePath, plan.bundleIdentifier, created);
    } catch (const fs::filesystem_error& error) {
        throw unwritten(error.path1().empty() ? DesktopRegistration::entryPath(folders, plan.bundleIdentifier)
                                              : error.path1().string(),
                        error.code());
    }
}

void remove(const std::string& bundlePath, std::string_view bundleIdentifier, const UserFolders& folders) {
    std::error_code error;
    const fs::file_status status = fs::symlink_status(bundlePath, error);
    if (error && error != std::errc::no_such_file_or_directory) {
        throw describe(fs::filesystem_error("status", bundlePath, error));
    }
    if (fs::exists(status)) {
        const std::string refusal = " Nothing was deleted.";
        if (fs::is_symlink(status)) {
            throw QuillbayError::failed(bundlePath + " is a symbolic link, not a web-app bundle." + refusal);
        }
        if (!fs::is_directory(status)) {
            throw QuillbayError::failed(bundlePath + " is not a web-app bundle folder." + refusal);
        }
        // A bundle whose Info.plist is gone or unreadable is a broken one of ours; a readable
        // one must name this web app, so a foreign app of the same name is never deleted.
        if (isReadable(contentsOf(bundlePath) / "Info.plist")) {
            const auto found = WebBundleWriter::bundleIdentifier(bundlePath);
            if (!found) {
                throw QuillbayError::failed(bundlePath + " is not a bundle of " + std::string(bundleIdentifier) + "." +
                                            refusal);
            }
            if (*found != bundleIdentifier) {
                throw QuillbayError::failed(bundlePath + " belongs to " + *found + ", not " +
                                            std::string(bundleIdentifier) + "." + refusal);
            }
        }
    }
    // Checked before anything goes: a record whose identifier names another program's entry
    // keeps its bundle too, so the user can see and mend it.
    if (!folders.home.empty()) DesktopRegistration::requireOwnEntry(folders, bundleIdentifier, true);
    if (fs::exists(status)) fileSystem([&] { fs::remove_all(bundlePath); });
    if (folders.home.empty()) return;
    try {
        DesktopRegistration::unregisterBundle(folders, bundleIdentifier);
    } catch (const std::exception&) {
    }
}

void refreshDetails(const std::string& bundlePath, const WebAppBundlePlan& plan, const UserFolders& folders) {
    const fs::path contents = contentsOf(bundlePath);
    bool runnable = false;
    fileSystem([&] {
        if (!fs::exists(contents)) return;
        fs::create_directories(contents / "Resources");
        AtomicFile::write(plan.infoPlist(), (contents / "Info.plist").string(), fileMode);
        AtomicFile::write(plan.stubJSON(), (contents / "Resources" / "stub.json").string(), fileMode);
        runnable = fs::exists(webHostExecutable(bundlePath));
    });
    // A desktop entry must not point at a bundle without its program; the upkeep registers
    // the bundle once refreshHost has put the program in.
    if (runnable) signAndRegister(bundlePath, plan.bundleIdentifier, folders);
}

void refreshHost(const std::string& bundlePath, const std::string& hostBinary, std::string_view identifier,
                 const UserFolders& folders) {
    bool copied = false;
    fileSystem([&] {
        if (!fs::exists(hostBinary) || !fs::exists(contentsOf(bundlePath))) return;
        fs::create_directories(contentsOf(bundlePath) / "MacOS");
        copyHost(hostBinary, bundlePath);
        copied = true;
    });
    if (copied) signAndRegister(bundlePath, identifier, folders);
}

std::optional<std::string> bundleIdentifier(const std::string& bundlePath) {
    const auto plist = PlistReader::readFile((contentsOf(bundlePath) / "Info.plist").string());
    if (!plist) return std::nullopt;
    const auto identifier = plist->stringFor("CFBundleIdentifier");
    if (!identifier) return std::nullopt;
    std::string result(UnicodeText::trimmed(*identifier));
    if (result.empty()) return std::nullopt;
    return result;
}

std::optional<std::string> digest(const std::string& filePath) {
    std::ifstream in(filePath, std::ios::binary);
    if (!in) return std::nullopt;
    SHA1::Context context;
    char chunk[65536];
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
        context.update(std::string_view(chunk, static_cast<size_t>(in.gcount())));
    }
    if (in.bad()) return std::nullopt;
    return SHA1::hex(context.finish());
}

}  // namespace qb::WebBundleWriter
