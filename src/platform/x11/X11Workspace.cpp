// An application is the set of client windows sharing an owner pid; one with no mapped
// client is not running as far as the desktop can tell.
#include "platform/x11/X11Workspace.h"

#include <cstdlib>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/appid/AppIds.h"
#include "core/appid/DesktopEntryFile.h"
#include "platform/x11/ProcessLauncher.h"
#include "platform/x11/X11ProcessInfo.h"
#include "platform/x11/X11WindowCache.h"

namespace qb::x11 {

namespace fs = std::filesystem;

namespace {

// The text of <string> after <key>CFBundleExecutable</key>, XML entities decoded.
std::optional<std::string> plistExecutable(const fs::path& plist) {
    std::ifstream in(plist);
    if (!in) return std::nullopt;
    std::stringstream buffer;
    buffer << in.rdbuf();
    const std::string text = buffer.str();
    auto key = text.find("<key>CFBundleExecutable</key>");
    if (key == std::string::npos) return std::nullopt;
    auto open = text.find("<string>", key);
    auto close = open == std::string::npos ? open : text.find("</string>", open);
    if (close == std::string::npos) return std::nullopt;
    std::string raw = text.substr(open + 8, close - open - 8);
    std::string out;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] != '&') {
            out += raw[i];
            continue;
        }
        static constexpr std::pair<std::string_view, char> entities[] = {
            {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
        bool matched = false;
        for (const auto& [entity, c] : entities) {
            if (raw.compare(i, entity.size(), entity) == 0) {
                out += c;
                i += entity.size() - 1;
                matched = true;
                break;
            }
        }
        if (!matched) out += '&';
    }
    return out;
}

// The bundle's program: the plist's executable when it names a plain file in
// Contents/MacOS, else the only executable file there.
std::optional<fs::path> bundleProgram(const fs::path& bundle) {
    const fs::path folder = bundle / "Contents" / "MacOS";
    std::error_code error;
    if (auto name = plistExecutable(bundle / "Contents" / "Info.plist")) {
        // A name with a slash or a dot-dot would leave the folder.
        if (!name->empty() && name->find('/') == std::string::npos && *name != "." && *name != "..") {
            fs::path program = folder / *name;
            if (fs::is_regular_file(program, error)) return program;
        }
    }
    std::optional<fs::path> only;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        if (!it->is_regular_file(error) || ::access(it->path().c_str(), X_OK) != 0) continue;
        if (only) return std::nullopt;
        only = it->path();
    }
    return only;
}

}  // namespace

std::string X11Workspace::bundleIdentifier(const X11Window& window) {
    return apps_.appIdOf(window.identity(connection_.windows().programNames(window.pid.value_or(0))), apps_.installed());
}

void X11Workspace::markOwnWindow(std::uint32_t window) {
    const std::string_view id = ownBundleIdentifier;
    // The cache reads on a connection of its own: the change must have reached the server (a
    // checked request waits for it) before the cache is told to read the window again, or the
    // next listing can still see the window as it was.
    xcb_connection_t* c = connection_.xcb();
    std::free(xcb_request_check(c, xcb_change_property_checked(c, XCB_PROP_MODE_REPLACE, window,
                                                                connection_.atoms().bundleIdentifier,
                                                                connection_.atoms().utf8String, 8,
                                                                static_cast<std::uint32_t>(id.size()), id.data())));
    connection_.windows().invalidate(window);
}

std::vector<X11Workspace::Client> X11Workspace::clients() {
    // One round trip, so every change the server made before the call is seen.
    X11WindowCache& cache = connection_.windows();
    cache.sync();
    std::vector<Client> out;
    for (xcb_window_t id : cache.clients()) {
        auto window = cache.window(id);
        if (!window || !window->pid) continue;
        const std::int32_t pid = *window->pid;
        out.push_back({std::move(*window), pid});
    }
    return out;
}

std::vector<port::RunningApp> X11Workspace::build(const std::vector<Client>& clients) {
    // The applications folders are checked once for the whole list, not per lookup.
    const auto installed = apps_.installed();
    std::vector<port::RunningApp> apps;
    std::vector<bool> allHidden;
    std::vector<std::int32_t> skipped;
    const xcb_atom_t hidden = connection_.atoms().stateHidden;
    for (const Client& client : clients) {
        if (std::find(skipped.begin(), skipped.end(), client.pid) != skipped.end()) continue;
        auto it = std::find_if(apps.begin(), apps.end(), [&](const port::RunningApp& a) { return a.pid == client.pid; });
        if (it != apps.end()) {
            auto index = static_cast<std::size_t>(it - apps.begin());
            allHidden[index] = allHidden[index] && client.window.hasState(hidden);
            continue;
        }
        WindowIdentity identity = client.window.identity(connection_.windows().programNames(client.pid));
        std::string identifier = apps_.appIdOf(identity, installed);
        if (identifier == ownBundleIdentifier) {
            skipped.push_back(client.pid);
            continue;
        }
        port::RunningApp app;
        app.pid = client.pid;
        app.bundleIdentifier = identifier;
        app.identity = std::move(identity);
        if (auto name = AppIds::entryName(identifier, *installed)) {
            app.name = *name;
        } else if (!client.window.wmClass.empty()) {
            app.name = client.window.wmClass;
        } else {
            app.name = X11ProcessInfo::commandName(client.pid).value_or("");
        }
        app.policy = port::ActivationPolicy::regular;
        apps.push_back(std::move(app));
        allHidden.push_back(client.window.hasState(hidden));
    }
    for (std::size_t i = 0; i < apps.size(); ++i) apps[i].hidden = allHidden[i];
    return apps;
}

std::vector<port::RunningApp> X11Workspace::runningApplications() { return build(clients()); }

std::optional<port::RunningApp> X11Workspace::runningApplication(std::int32_t pid) {
    std::vector<Client> mine;
    for (Client& client : clients()) {
        if (client.pid == pid) mine.push_back(std::move(client));
    }
    auto apps = build(mine);
    if (apps.empty()) return std::nullopt;
    return apps.front();
}

std::optional<port::RunningApp> X11Workspace::frontmostApplication() {
    X11WindowCache& cache = connection_.windows();
    cache.sync();
    auto active = cache.activeWindow();
    if (!active) return std::nullopt;
    auto window = cache.window(*active);
    auto pid = window ? window->pid : std::nullopt;
    if (!pid) return std::nullopt;
    return runningApplication(*pid);
}

bool X11Workspace::activate(std::int32_t pid) {
    // A window of the application just raised by us comes first: until the manager has
    // handled that raise, the stacking order still puts the window it covers in front, and
    // activating that one would undo the raise.
    if (auto recent = connection_.recentActivation()) {
        auto window = X11Window::read(connection_, *recent);
        if (window && window->pid == pid && !window->hasState(connection_.atoms().stateHidden)) {
            X11Windows::activate(connection_, window->id);
            return true;
        }
    }
    std::optional<xcb_window_t> fallback;
    X11WindowCache& cache = connection_.windows();
    for (xcb_window_t id : cache.frontToBack()) {
        auto window = cache.window(id);
        if (!window || window->pid != pid) continue;
        if (!window->hasState(connection_.atoms().stateHidden)) {
            X11Windows::activate(connection_, id);
            return true;
        }
        if (!fallback) fallback = id;
    }
    if (!fallback) return false;
    X11Windows::activate(connection_, *fallback);
    return true;
}

bool X11Workspace::hide(std::int32_t pid) {
    bool any = false;
    for (const Client& client : clients()) {
        if (client.pid != pid) continue;
        X11Windows::minimize(connection_, client.window.id);
        any = true;
    }
    return any;
}

std::optional<std::string> X11Workspace::urlForApplication(std::string_view bundleIdentifier) {
    // Our web apps' entries are found by their StartupWMClass, which is the identifier.
    const auto installed = apps_.installed();
    if (const InstalledApp* app = AppIds::entryOf(bundleIdentifier, *installed)) return app->path;
    return std::nullopt;
}

std::optional<std::int32_t> X11Workspace::openApplication(const std::string& path, bool) {
    std::vector<std::string> argv;
    std::error_code error;
    if (fs::path(path).extension() == ".desktop") {
        auto app = DesktopEntryFile::read(path, fs::path(path).stem().string());
        auto arguments = app ? DesktopEntryFile::launchArguments(*app) : std::nullopt;
        if (arguments) argv = std::move(*arguments);
    } else if (fs::is_directory(path, error)) {
        if (auto program = bundleProgram(path)) argv = {program->string()};
    }
    const int pid = argv.empty() ? -1 : ProcessLauncher::spawn(argv);
    if (pid < 0) {
        connection_.log().log("Workspace", "cannot open application at " + path);
        return std::nullopt;
    }
    return pid;
}

bool X11Workspace::openURL(const std::string& url) {
    // A leading dash would read as an option of xdg-open.
    if (url.empty() || url[0] == '-') return false;
    return ProcessLauncher::spawn({"xdg-open", url}) > 0;
}

std::int32_t X11Workspace::currentPid() { return static_cast<std::int32_t>(::getpid()); }

}  // namespace qb::x11
