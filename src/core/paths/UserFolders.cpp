// XDG base directories of the user, with the fallbacks of the base-directory rules.
#include "core/paths/UserFolders.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <utility>

#include "core/paths/OwnFolder.h"
#include "core/paths/QuillbayPaths.h"

namespace qb {
namespace {

bool absolute(std::string_view path) { return !path.empty() && path.front() == '/'; }

std::optional<std::string> absoluteVariable(const UserFolders::Lookup& lookup, std::string_view name) {
    std::optional<std::string> value = lookup(name);
    if (!value || !absolute(*value)) return std::nullopt;
    return value;
}

// The runtime folder holds the control socket, so a folder someone else owns must never be
// used. A missing one is made (0700, its parent must exist), as Qt makes it for the tray app:
// otherwise the app, started first, and the tool, started after Qt made it, would each choose
// another socket path.
bool ownedFolder(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        if (::mkdir(path.c_str(), 0700) != 0 || ::stat(path.c_str(), &info) != 0) return false;
    }
    return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid();
}

std::vector<std::string> dataDirsOf(const std::optional<std::string>& value) {
    std::vector<std::string> dirs;
    if (value) {
        std::string_view rest = *value;
        while (!rest.empty()) {
            const std::size_t colon = rest.find(':');
            const std::string_view entry = rest.substr(0, colon);
            if (absolute(entry)) dirs.emplace_back(entry);
            if (colon == std::string_view::npos) break;
            rest.remove_prefix(colon + 1);
        }
    }
    if (dirs.empty()) dirs = {"/usr/local/share", "/usr/share"};
    return dirs;
}

}  // namespace

UserFolders::UserFolders(std::string home)
    : home(std::move(home)), dataHome(this->home + "/.local/share"), configHome(this->home + "/.config"),
      dataDirs(dataDirsOf(std::nullopt)) {}

UserFolders UserFolders::fromEnvironment(std::string home, const Lookup& lookup) {
    UserFolders folders(std::move(home));
    folders.dataDirs = dataDirsOf(lookup("XDG_DATA_DIRS"));
    // Every path would be relative to whatever folder the program was started in.
    if (!absolute(folders.home)) {
        folders.refusal = "HOME must be an absolute path.";
        return folders;
    }
    // The places share most of their paths: each folder on the way is looked at once.
    OwnFolder::Memo memo;
    folders.dataHome = folders.chosen(absoluteVariable(lookup, "XDG_DATA_HOME"), folders.dataHome, "XDG_DATA_HOME",
                                      {"/quillbay", "/quillbay/apps", "/quillbay/web-data", "/quillbay/icons",
                                       "/applications"},
                                      memo);
    folders.configHome = folders.chosen(absoluteVariable(lookup, "XDG_CONFIG_HOME"), folders.configHome,
                                        "XDG_CONFIG_HOME", {"/quillbay", "/autostart"}, memo);
    if (auto runtime = absoluteVariable(lookup, "XDG_RUNTIME_DIR"); runtime && ownedFolder(*runtime)) {
        const std::string own = *runtime + "/quillbay";
        memo.forget(*runtime);  // ownedFolder may have made it just now
        if (const auto why = OwnFolder::problem(own, memo)) {
            folders.passedOver.push_back("Quillbay does not use " + own + ": " + *why + "; its control socket is " +
                                         QuillbayPaths::resolvedSocketFile(folders) + " instead.");
        } else {
            folders.runtimeDir = std::move(*runtime);
        }
    }
    return folders;
}

std::string UserFolders::chosen(const std::optional<std::string>& variable, const std::string& fallback,
                                std::string_view name, std::initializer_list<std::string_view> ownFolders,
                                OwnFolder::Memo& memo) {
    // The first of our folders under `base` that must not be used, with why.
    const auto troubleIn = [&](const std::string& base) -> std::optional<std::pair<std::string, std::string>> {
        for (const std::string_view own : ownFolders) {
            std::string path = base + std::string(own);
            if (auto why = OwnFolder::problem(path, memo)) return std::make_pair(std::move(path), std::move(*why));
        }
        return std::nullopt;
    };
    if (variable) {
        const auto trouble = troubleIn(*variable);
        if (!trouble) return *variable;
        const std::string instead = fallback + trouble->first.substr(variable->size());
        passedOver.push_back("Quillbay does not use " + trouble->first + ": " + trouble->second + "; it uses " +
                             instead + " instead.");
    }
    if (const auto trouble = troubleIn(fallback); trouble && refusal.empty()) {
        refusal = "Quillbay will not use " + trouble->first + ": " + trouble->second + ". Set " + std::string(name) +
                  " to a folder of your own.";
    }
    return fallback;
}

UserFolders UserFolders::fromEnvironment(std::string home) {
    return fromEnvironment(std::move(home), [](std::string_view name) -> std::optional<std::string> {
        const char* value = std::getenv(std::string(name).c_str());
        if (value == nullptr) return std::nullopt;
        return std::string(value);
    });
}

}  // namespace qb
