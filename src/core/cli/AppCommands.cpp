// app add, app list and app remove: web apps in the configuration and their bundles on disk.
#include <algorithm>

#include "core/base/QuillbayError.h"
#include "core/base/UnicodeText.h"
#include "core/cli/CommandPayloads.h"
#include "core/cli/CommandRouter.h"
#include "core/cli/HotkeyAvailability.h"
#include "core/cli/RequireSlot.h"
#include "core/hotkey/HotkeyParser.h"
#include "core/identity/StableIdentity.h"
#include "core/paths/CreatedPaths.h"
#include "core/paths/QuillbayPaths.h"
#include "core/paths/RegularFile.h"
#include "core/query/ResolvedTarget.h"
#include "core/siteicon/ICNSWriter.h"
#include "core/skill/BundledResources.h"
#include "core/url/Url.h"
#include "core/web/BundleFolder.h"
#include "core/web/HostRefresh.h"
#include "core/web/PlistReader.h"
#include "core/web/WebAddress.h"
#include "core/web/WebAppBundlePlan.h"
#include "core/web/WebAppSlug.h"
#include "core/web/WebBundleWriter.h"
#include "core/web/WebHostSocket.h"

namespace qb::CommandRouter {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The bytes of a regular file; none when there is none or it cannot be read. RegularFile never
// blocks, so a path naming a pipe or a device cannot stall the command.
std::optional<Bytes> readFile(const std::string& path) {
    auto text = RegularFile::read(path);
    if (!text) return std::nullopt;
    return Bytes(text->begin(), text->end());
}

bool startsWith(const Bytes& bytes, std::initializer_list<std::uint8_t> prefix) {
    return bytes.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), bytes.begin());
}

// The given icon file, else the site's icon, else the packaged one; PNG images are wrapped into
// an icon file, empty bytes replaced by the packaged icon.
Bytes chooseIcon(const std::optional<std::string>& iconPath, const std::string& url, const CommandContext& context) {
    std::optional<Bytes> chosen;
    if (iconPath) chosen = readFile(*iconPath);
    if (!chosen) chosen = context.iconForURL(url);
    Bytes bytes = chosen ? std::move(*chosen) : BundledResources::fallbackIcon();

    if (startsWith(bytes, {'i', 'c', 'n', 's'})) return bytes;
    if (startsWith(bytes, {0x89, 0x50, 0x4E, 0x47})) return ICNSWriter::wrappingPNG(bytes);
    if (!bytes.empty()) return bytes;
    return BundledResources::fallbackIcon();
}

// General category Cc: U+0000-U+001F and U+007F-U+009F. Ill-formed bytes read as U+FFFD.
bool hasControlCharacter(std::string_view name) {
    for (std::size_t offset = 0; offset < name.size();) {
        char32_t c = UnicodeText::next(name, offset);
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return true;
    }
    return false;
}

std::string displayName(const std::optional<std::string>& name, const std::string& url) {
    if (name) {
        std::string_view trimmed = UnicodeText::trimmed(*name);
        if (!trimmed.empty()) return std::string(trimmed);
    }
    if (auto parsed = Url::parse(url); parsed && parsed->hasHost()) return *parsed->host;
    return "App";
}

}  // namespace

CommandOutput addApp(const Command::AppAdd& arguments, ConfigFile& file, const CommandContext& context) {
    std::string url = validatedWebURL(arguments.url);
    std::string name = displayName(arguments.name, url);
    // The name becomes a folder, a desktop entry and a line of app list: a line break or any
    // other control character would corrupt each of them.
    if (hasControlCharacter(name)) {
        throw QuillbayError::usage("An app name cannot contain control characters.");
    }
    std::string slug = slugify(name);

    QuillbayConfig config = file.decode();
    bool taken = std::any_of(config.apps.begin(), config.apps.end(),
                             [&](const WebAppRecord& app) { return app.slug == slug; });
    if (taken) throw QuillbayError::conflict("An app named " + name + " already exists.");
    // Web apps are found by name ignoring case, and a hand-written slug can differ from the
    // name's: two apps with one name would make every later command pick the first.
    for (const WebAppRecord& app : config.apps) {
        if (UnicodeText::equalIgnoringCase(app.spec.name, name)) {
            throw QuillbayError::conflict("Another web app is already named " + app.spec.name + ".");
        }
    }

    std::optional<std::string> hotkey;
    if (arguments.hotkey) {
        hotkey = HotkeyParser::parse(*arguments.hotkey).canonical();
        ensureHotkeyAvailable(*hotkey, config, std::nullopt);
    }
    std::optional<std::string> tile;
    if (arguments.tile) tile = std::string(tileSlotName(requireSlot(*arguments.tile)));

    std::string identifier = bundleIdentifier(slug);
    // Planned before the record is written: a name that cannot be a bundle folder inside the
    // apps folder (".." for one) is refused while the document is still unchanged.
    WebAppBundlePlan plan(name, slug, url, identifier, StableIdentity::dataStoreIdentifier(identifier),
                          QuillbayPaths::appsDirectory(context.folders));
    // Two web apps never share a bundle: writing over one that names another app would take
    // its place on disk and in the desktop menu.
    if (auto owner = WebBundleWriter::bundleIdentifier(plan.bundlePath); owner && *owner != identifier) {
        throw QuillbayError::conflict("The bundle " + plan.bundlePath + " already belongs to " + *owner + ".");
    }

    WebAppRecord record;
    record.slug = slug;
    record.spec.url = url;
    record.spec.name = name;
    record.spec.bundleIdentifier = identifier;
    record.spec.hotkey = hotkey;
    record.spec.tile = tile;
    record.spec.userCSS = arguments.css.value_or("");
    record.spec.userJS = arguments.js.value_or("");
    record.spec.standardUserAgent = true;
    // The whole web app or nothing: the record stays only once the bundle, its program, entry
    // and icon are all written; a failure takes back what was made and leaves the document as
    // it was.
    const ConfigFile before = file;
    file.upsertApp(record);
    CreatedPaths made;
    try {
        WebBundleWriter::install(plan, context.hostBinary, chooseIcon(arguments.icon, url, context), context.folders,
                                 &made);
    } catch (...) {
        made.removeAll();
        file = before;
        throw;
    }
    if (context.created) context.created->addAll(made);
    return CommandOutput{0, "Added " + name + "\n  " + plan.bundlePath, appJSON(record)};
}

CommandOutput listApps(const ConfigFile& file, bool payloadWanted) { return listApps(file.decode(), payloadWanted); }

CommandOutput listApps(const QuillbayConfig& config, bool payloadWanted) {
    JSONValue::Array apps;
    std::string message;
    for (const auto& app : config.apps) {
        if (&app != &config.apps.front()) message += '\n';
        message += app.spec.name;
        message += '\t';
        message += app.spec.url;
        if (app.spec.hotkey && !app.spec.hotkey->empty()) (message += '\t') += *app.spec.hotkey;
        if (app.spec.tile && !app.spec.tile->empty()) (message += '\t') += *app.spec.tile;
        if (payloadWanted) apps.push_back(appJSON(app));
    }
    if (config.apps.empty()) message = "No web apps yet.";
    CommandOutput output{0, std::move(message)};
    if (payloadWanted) output.payload = objectWith("apps", std::move(apps));
    return output;
}

std::string webAppDataFolder(const WebAppRecord& app, const UserFolders& folders) {
    std::optional<Uuid> store;
    try {
        const std::string bundlePath = BundleFolder::bundlePath(QuillbayPaths::appsDirectory(folders), app.spec.name);
        if (const auto plist = PlistReader::readFile(bundlePath + "/Contents/Info.plist")) {
            if (const auto text = plist->stringFor("QBDataStoreUUID")) store = Uuid::parse(*text);
        }
    } catch (const QuillbayError&) {
        // a name that cannot be a bundle folder never had a bundle written for it
    }
    if (!store) store = StableIdentity::dataStoreIdentifier(app.spec.bundleIdentifier);
    return QuillbayPaths::webDataDirectory(folders) + "/" + store->text();
}

WebAppHost webAppHost(const WebAppRecord& app, const UserFolders& folders) {
    WebAppHost host{webAppDataFolder(app, folders), ""};
    try {
        host.program = webHostExecutable(BundleFolder::bundlePath(QuillbayPaths::appsDirectory(folders), app.spec.name));
    } catch (const QuillbayError&) {
        // a name that cannot be a bundle folder never had a host program written for it
    }
    return host;
}

std::optional<WebAppHost> removedAppHost(const std::string& name, const ConfigFile& file, const UserFolders& folders) {
    try {
        const auto target = resolveTarget(name, file.decode());
        if (const WebAppRecord* app = target ? target->webAppValue() : nullptr) return webAppHost(*app, folders);
    } catch (const QuillbayError&) {
    }
    return std::nullopt;
}

CommandOutput removeApp(const std::string& name, ConfigFile& file, const CommandContext& context) {
    auto target = resolveTarget(name, file.decode());
    const WebAppRecord* found = target ? target->webAppValue() : nullptr;
    if (!found) throw QuillbayError::notFound("No web app named " + name + ".");
    WebAppRecord app = *found;

    file.removeApp(app.slug);

    // A name that cannot be a bundle folder never had a bundle written for it.
    std::string bundlePath;
    try {
        bundlePath = BundleFolder::bundlePath(QuillbayPaths::appsDirectory(context.folders), app.spec.name);
    } catch (const QuillbayError&) {
    }
    // A web app still running from the bundle would keep its window on a deleted program: it
    // is asked to quit first, and ended when it does not in time.
    HostQuitOutcome running = HostQuitOutcome::notRunning;
    const WebAppHost host = webAppHost(app, context.folders);
    if (context.quitWebApp) running = context.quitWebApp(host);
    // The writer refuses a folder whose Info.plist names another app, so a hand-edited name
    // cannot make this delete some other bundle.
    if (!bundlePath.empty()) WebBundleWriter::remove(bundlePath, app.spec.bundleIdentifier, context.folders);
    std::string message = "Removed " + app.spec.name + ".";
    if (running == HostQuitOutcome::ended) message += " It did not quit in time and was ended.";
    if (running == HostQuitOutcome::stillRunning) message += " It is still running: close its window.";
    if (running == HostQuitOutcome::heldByAnother) {
        message += " Another program holds " + WebHostSocket::lockPath(host.dataFolder) + " and was left running.";
    }
    return CommandOutput{0, std::move(message), JSONValue::Object{{"slug", app.slug}}};
}

}  // namespace qb::CommandRouter
