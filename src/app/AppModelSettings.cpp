// What the settings and setup windows change: hotkeys, web apps, skill files and the agent
// and onboarding settings. Where a command exists for an edit, its argument vector runs through
// handleRPC, so the app and the tool share one implementation and one set of messages; the
// outcome lands in the banner. Each action runs in its turn with config.toml's lock
// (inWriteTurn), so the main thread never waits for another program that holds it.
#include "app/AppModel.h"

#include <filesystem>
#include <system_error>

#include "core/appid/AppIds.h"
#include "core/base/QuillbayError.h"
#include "core/base/UnicodeText.h"
#include "core/hotkey/HotkeyParser.h"
#include "core/identity/StableIdentity.h"
#include "core/paths/QuillbayPaths.h"
#include "core/paths/RegularFile.h"
#include "core/query/ResolvedTarget.h"
#include "core/setup/LinuxTerminals.h"
#include "core/skill/BundledResources.h"
#include "core/skill/SkillPaths.h"
#include "core/tile/TileSlot.h"
#include "core/web/BundleFolder.h"
#include "core/web/WebAddress.h"
#include "core/web/WebAppBundlePlan.h"
#include "core/web/WebBundleWriter.h"

namespace qb {

namespace {

std::string trimmed(std::string_view text) { return std::string(UnicodeText::trimmed(text)); }

bool exists(const std::string& path) {
    std::error_code error;
    return std::filesystem::exists(std::filesystem::symlink_status(path, error));
}

}  // namespace

void AppModel::showResult(const RPCResponse& reply) { setBanner(reply.exitCode != 0 ? reply.message : ""); }

void AppModel::publishCommand(const std::string& message) {
    if (banner_.empty() && !message.empty()) showSuccess(message);
}

std::optional<WebAppRecord> AppModel::webApp(const std::string& slug) const {
    for (const auto& app : config_.apps) {
        if (app.slug == slug) return app;
    }
    return std::nullopt;
}

void AppModel::setAppHotkey(const std::string& slug, const std::string& chord) {
    if (!inWriteTurn([this, slug, chord] { setAppHotkey(slug, chord); })) return;
    auto app = webApp(slug);
    if (!app) return;
    const std::string key = trimmed(chord);
    if (!key.empty()) {
        // By slug: two web apps with similar names never get each other's hotkey.
        const RPCResponse response = handleRPC({"hotkey", "set", key, app->slug});
        showResult(response);
        publishCommand(response.message);
        return;
    }
    app->spec.hotkey.reset();
    saveEdit([&app](ConfigFile& document) { document.upsertApp(*app); });
}

void AppModel::removeApp(const std::string& slug) {
    const auto app = webApp(slug);
    if (!app) return;
    // The web app may be running and slow to quit: the window stays live while it is asked.
    handleRPCAsync({"app", "remove", app->slug, "--yes"}, [this](const RPCResponse& reply) { showResult(reply); });
}

void AppModel::setShortcutHotkey(const SavedShortcut& shortcut, const std::string& chord) {
    if (shortcut.kind == SavedShortcutKind::webApp) {
        if (shortcut.slug) setAppHotkey(*shortcut.slug, chord);
        return;
    }
    if (!shortcut.hotkey) return;
    const std::string key = trimmed(chord);
    if (key.empty()) {
        unsetHotkey(*shortcut.hotkey);
        return;
    }
    replaceNativeHotkey(*shortcut.hotkey, key, shortcut.bundleIdentifier);
}

void AppModel::unsetHotkey(const std::string& chord) {
    if (!inWriteTurn([this, chord] { unsetHotkey(chord); })) return;
    showResult(handleRPC({"hotkey", "unset", chord, "--yes"}));
}

void AppModel::replaceNativeHotkey(const std::string& oldChord, const std::string& newChord,
                                   const std::string& bundle) {
    if (!inWriteTurn([=, this] { replaceNativeHotkey(oldChord, newChord, bundle); })) return;
    const std::string target = trimmed(bundle);
    const std::string chord = trimmed(newChord);
    if (target.empty() || chord.empty()) {
        setBanner("A hotkey needs a chord and an app.");
        return;
    }
    const auto sameChord = [](const std::string& a, const std::string& b) {
        const auto left = HotkeyParser::tryParse(a);
        const auto right = HotkeyParser::tryParse(b);
        return left && right ? left->canonical() == right->canonical() : a == b;
    };
    // Only the app changes: the entry is rewritten in place ("hotkey set" would refuse the
    // chord as already used, by this very entry).
    if (sameChord(oldChord, chord)) {
        const auto parsed = HotkeyParser::tryParse(chord);
        const auto resolved = resolveTarget(target, config_);
        if (parsed && resolved && resolved->bundleValue()) {
            const std::string identifier = *resolved->bundleValue();
            if (!saveEdit([&](ConfigFile& document) {
                    document.removeNativeHotkey(oldChord);
                    document.setNativeHotkey(parsed->canonical(), identifier);
                })) {
                return;
            }
            setBanner("");
            publishCommand(parsed->display() + " \u2192 " + target);
            return;
        }
    }
    // The new binding first: a refused chord leaves the old one in force.
    const RPCResponse set = handleRPC({"hotkey", "set", chord, target});
    showResult(set);
    if (set.exitCode != 0) return;
    if (oldChord != chord && !sameChord(oldChord, chord)) {
        // The new entry takes the old one's place in the file, so the row stays where it was
        // in the list, under the pointer that edited it.
        const auto parsed = HotkeyParser::tryParse(chord);
        if (!parsed || !saveEdit([&](ConfigFile& document) { document.renameNativeHotkey(oldChord, parsed->canonical()); })) {
            return;
        }
    }
    publishCommand(set.message);
}

void AppModel::setNativeHotkey(const std::string& chord, const std::string& bundle) {
    if (!inWriteTurn([this, chord, bundle] { setNativeHotkey(chord, bundle); })) return;
    const RPCResponse response = handleRPC({"hotkey", "set", chord, bundle});
    showResult(response);
    publishCommand(response.message);
}

void AppModel::saveWebApp(const std::string& slug, const std::string& name, const std::string& url,
                          const std::string& tile, const std::string& hotkey) {
    if (!inWriteTurn([=, this] { saveWebApp(slug, name, url, tile, hotkey); })) return;
    auto app = webApp(slug);
    if (!app) return;
    const std::string newName = trimmed(name);
    if (newName.empty()) {
        setBanner("The app needs a name.");
        return;
    }
    std::string address;
    try {
        address = validatedWebURL(url);
    } catch (const QuillbayError& error) {
        setBanner(error.message);
        return;
    } catch (const std::exception& error) {
        setBanner(error.what());
        return;
    }
    const std::string typedTile = trimmed(tile);
    const std::optional<TileSlot> slot = typedTile.empty() ? std::nullopt : parseTileSlot(typedTile);
    if (!typedTile.empty() && !slot) {
        setBanner("Unknown tile " + typedTile + ".");
        return;
    }
    const std::string chord = trimmed(hotkey);
    if (!chord.empty() && !HotkeyParser::tryParse(chord)) {
        setBanner("Could not read hotkey " + chord + ".");
        return;
    }

    // A rename onto another web app's name or bundle would make both answer to one name, or
    // move this bundle over theirs: refused before anything is written.
    const std::string appsRoot = QuillbayPaths::appsDirectory(folders());
    std::string newPath;
    try {
        newPath = BundleFolder::bundlePath(appsRoot, newName);
    } catch (const QuillbayError& error) {
        setBanner(error.message);
        return;
    }
    for (const auto& other : config_.apps) {
        if (other.slug == app->slug) continue;
        if (UnicodeText::equalIgnoringCase(other.spec.name, newName)) {
            setBanner("Another web app is already named " + other.spec.name + ".");
            return;
        }
    }
    if (exists(newPath)) {
        const auto owner = WebBundleWriter::bundleIdentifier(newPath);
        if (owner && *owner != app->spec.bundleIdentifier) {
            setBanner("The bundle " + newPath + " already belongs to " + *owner + ".");
            return;
        }
    }

    const std::string previousName = app->spec.name;
    app->spec.name = newName;
    app->spec.url = address;
    // Stored by its full name, as "app add" stores it ("right" becomes "right-half").
    app->spec.tile = slot ? std::optional<std::string>(tileSlotName(*slot)) : std::nullopt;
    if (!saveEdit([&app](ConfigFile& document) { document.upsertApp(*app); })) return;
    refreshWebBundle(previousName, *app);
    setAppHotkey(app->slug, chord);
}

void AppModel::refreshWebBundle(const std::string& oldName, const WebAppRecord& app) {
    const std::string appsRoot = QuillbayPaths::appsDirectory(folders());
    std::string oldPath;
    std::string newPath;
    try {
        newPath = BundleFolder::bundlePath(appsRoot, app.spec.name);
        oldPath = BundleFolder::bundlePath(appsRoot, oldName);
    } catch (const QuillbayError&) {
        // A name that cannot be a folder never had a bundle.
        if (newPath.empty()) return;
        oldPath = newPath;
    }

    std::string chosen;
    if (oldPath != newPath && exists(oldPath) && !exists(newPath)) {
        std::error_code error;
        std::filesystem::rename(oldPath, newPath, error);
        if (error) {
            setBanner("Quillbay saved the app. The launcher icon is still named " + oldName + ".");
            chosen = oldPath;
        } else {
            chosen = newPath;
        }
    } else {
        chosen = exists(newPath) ? newPath : oldPath;
    }
    if (!exists(chosen)) return;

    try {
        const WebAppBundlePlan plan(app.spec.name, app.slug, app.spec.url, app.spec.bundleIdentifier,
                                    StableIdentity::dataStoreIdentifier(app.spec.bundleIdentifier), appsRoot);
        WebBundleWriter::refreshDetails(chosen, plan, folders());
    } catch (const std::exception&) {
        setBanner("Quillbay saved the app. Its launcher icon still has the previous address.");
    }
}

void AppModel::installSkill(const std::string& folder) {
    if (!inWriteTurn([this, folder] { installSkill(folder); })) return;
    showResult(handleRPC({"skill", "install", folder}));
    refreshSkills();
}

void AppModel::uninstallSkill(const std::string& folder) {
    if (!inWriteTurn([this, folder] { uninstallSkill(folder); })) return;
    showResult(handleRPC({"skill", "uninstall", folder, "--yes"}));
    refreshSkills();
}

void AppModel::installPresentSkills() {
    // Folders made since the list was last read count too.
    refreshSkills();
    const std::vector<SkillRow> rows = skills_;
    for (const auto& row : rows) {
        if (row.present && row.status != SkillInstallStatus::current) installSkill(row.folder);
    }
}

void AppModel::addCustomSkillFolder(const std::string& folder) {
    if (!inWriteTurn([this, folder] { addCustomSkillFolder(folder); })) return;
    const std::string added = trimmed(folder);
    if (added.empty()) return;
    for (const auto& known : config_.agents.customFolders) {
        if (known == added) {
            refreshSkills();
            return;
        }
    }
    AgentConfig agents = config_.agents;
    agents.customFolders.push_back(added);
    saveEdit([&agents](ConfigFile& document) { document.setAgents(agents); });
    refreshSkills();
}

void AppModel::refreshSkills() {
    std::vector<std::string> folders = BundledResources::skillFolders();
    folders.insert(folders.end(), config_.agents.customFolders.begin(), config_.agents.customFolders.end());
    const std::string bundled = BundledResources::skillText();
    std::vector<SkillRow> rows;
    for (const auto& location : SkillPaths::classify(folders, home(), [](const std::string& path) { return exists(path); })) {
        const std::string file = SkillPaths::skillFile(SkillPaths::expand(location.folder, home()));
        rows.push_back({location.folder, location.present, SkillPaths::status(RegularFile::read(file), bundled)});
    }
    if (rows == skills_) return;
    skills_ = std::move(rows);
    changed();
}

void AppModel::applyAgentSetup(const std::vector<std::string>& argv, const std::string& terminalBundleIdentifier) {
    GeneralConfig general = config_.general;
    general.agentCommand = argv;
    const std::string terminal = agentTerminal(terminalBundleIdentifier);
    if (!terminal.empty()) general.terminalBundleIdentifier = terminal;
    setGeneral(general);
}

std::string AppModel::agentTerminal(const std::string& text) {
    const std::string terminal = trimmed(text);
    // The terminals the setup offers go by the table's own ids (x-terminal-emulator has no entry).
    if (terminal.empty() || LinuxTerminals::known(terminal)) return terminal;
    const auto resolved = AppIds::resolve(terminal, *ports_.apps.installed(), liveApps_->windows());
    return resolved.value_or(terminal);
}

void AppModel::setAgentTerminal(const std::string& text) {
    GeneralConfig general = config_.general;
    general.terminalBundleIdentifier = agentTerminal(text);
    if (general.terminalBundleIdentifier == config_.general.terminalBundleIdentifier) return;
    setGeneral(general);
}

void AppModel::completeOnboarding() {
    if (config_.general.onboardingComplete) return;
    GeneralConfig general = config_.general;
    general.onboardingComplete = true;
    setGeneral(general);
}

}  // namespace qb
