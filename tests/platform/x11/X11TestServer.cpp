// Display numbers are claimed with a lock file of our own (flock, released by the kernel when
// the process dies), so parallel test processes never share or race for one server.
#include "X11TestServer.h"

#include <fcntl.h>
#include <signal.h>
#include <poll.h>
#include <sys/file.h>
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string_view>

#include <xcb/xinput.h>

#include "support/MachineDeadline.h"

namespace qb::x11test {

namespace fs = std::filesystem;

namespace {

// How long a desktop's piece may take to come up, in the time the machine could give it: a
// desktop like Cinnamon's loads for many seconds beside a busy test run.
constexpr int startLimit = 30000;

constexpr const char* openboxConfig = R"(<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <focus><focusNew>yes</focusNew><followMouse>no</followMouse></focus>
  <placement><policy>Smart</policy></placement>
  <desktops><number>1</number></desktops>
  <keyboard></keyboard>
  <mouse></mouse>
</openbox_config>
)";

bool onPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string list = path ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= list.size()) {
        std::size_t end = list.find(':', start);
        if (end == std::string::npos) end = list.size();
        if (::access((list.substr(start, end - start) + "/" + program).c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}

bool wmRunning(xcb_connection_t* c, xcb_window_t root) {
    auto cookie = xcb_intern_atom(c, 0, 24, "_NET_SUPPORTING_WM_CHECK");
    auto atom = xcb_intern_atom_reply(c, cookie, nullptr);
    if (!atom) return false;
    auto reply = xcb_get_property_reply(c, xcb_get_property(c, 0, root, atom->atom, XCB_ATOM_WINDOW, 0, 1), nullptr);
    std::free(atom);
    bool ok = reply && reply->type == XCB_ATOM_WINDOW && xcb_get_property_value_length(reply) == 4;
    std::free(reply);
    return ok;
}

void wait(int ms) { ::poll(nullptr, 0, ms); }

}  // namespace

namespace {

std::string& whyText() {
    static std::string why;
    return why;
}

}  // namespace

bool X11TestServer::installed(const std::string& program) { return onPath(program); }

std::string X11TestServer::windowManager() {
    const std::string_view chosen = std::getenv("QB_X11_WM") ? std::getenv("QB_X11_WM") : "";
    for (const char* known : {"openbox-stock", "xfwm4", "kwin_x11", "metacity", "marco", "icewm", "cinnamon"}) {
        if (chosen == known) return known;
    }
    return "openbox";
}

bool X11TestServer::composited() {
    const std::string wm = windowManager();
    return wm == "xfwm4" || wm == "kwin_x11" || wm == "metacity" || wm == "marco" || wm == "cinnamon";
}

std::optional<X11TestServer::ScreenSize> X11TestServer::laptopScreen() {
    const char* chosen = std::getenv("QB_X11_SCREEN");
    if (!chosen) return std::nullopt;
    const std::string_view text = chosen;
    const auto by = text.find('x');
    if (by == std::string_view::npos) return std::nullopt;
    ScreenSize size;
    const auto width = std::from_chars(text.data(), text.data() + by, size.width);
    const auto height = std::from_chars(text.data() + by + 1, text.data() + text.size(), size.height);
    if (width.ptr != text.data() + by || height.ptr != text.data() + text.size() || size.width < 320 ||
        size.height < 200 || size.width > 8192 || size.height > 8192) {
        return std::nullopt;
    }
    return size;
}

X11TestServer::ScreenSize X11TestServer::firstMonitor() {
    if (const auto laptop = laptopScreen()) return *laptop;
    return {leftWidth, leftHeight};
}

X11TestServer* X11TestServer::shared() {
    static std::unique_ptr<X11TestServer> server = [] {
        std::unique_ptr<X11TestServer> s(new X11TestServer());
        if (!s->start(whyText())) s.reset();
        return s;
    }();
    return server.get();
}

const std::string& X11TestServer::whyUnavailable() { return whyText(); }

bool X11TestServer::start(std::string& why) {
    const std::string wm = windowManager();
    const bool openbox = wm == "openbox" || wm == "openbox-stock";
    std::vector<std::string> programs{"Xvfb", "xrandr", openbox ? "openbox" : wm};
    if (!openbox) programs.push_back("dbus-daemon");
    for (const std::vector<std::string>& daemon : desktopDaemons()) programs.push_back(daemon.front());
    for (const std::string& program : programs) {
        if (!onPath(program)) return (why = program + " is not installed"), false;
    }

    for (int n = 70; n < 200 && !keeper_; ++n) {
        std::string lockPath = "/tmp/qb-x11-test-" + std::to_string(n) + ".lock";
        int fd = ::open(lockPath.c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0666);
        if (fd < 0) continue;
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            continue;
        }
        std::string number = std::to_string(n);
        if (fs::exists("/tmp/.X11-unix/X" + number) || fs::exists("/tmp/.X" + number + "-lock")) {
            ::close(fd);
            continue;
        }
        display_ = ":" + number;
        const auto laptop = laptopScreen();
        const std::string size = laptop ? std::to_string(laptop->width) + "x" + std::to_string(laptop->height)
                                        : std::to_string(leftWidth + rightWidth) + "x" + std::to_string(leftHeight);
        xvfb_ = std::make_unique<ChildProcess>(
            std::vector<std::string>{"Xvfb", display_, "-screen", "0", size + "x24", "-nolisten", "tcp"},
            std::vector<std::string>{});
        // Wait for the server by connecting; give up on this number if Xvfb exits.
        for (int attempt = 0; attempt < 1500 && !keeper_; ++attempt) {
            if (xvfb_->exited()) break;
            xcb_connection_t* c = xcb_connect(display_.c_str(), nullptr);
            if (!xcb_connection_has_error(c)) {
                keeper_ = c;
                break;
            }
            xcb_disconnect(c);
            wait(10);
        }
        if (!keeper_) {
            xvfb_.reset();
            ::close(fd);
            continue;
        }
        lockFd_ = fd;
    }
    if (!keeper_) return (why = "Xvfb did not start on any free display"), false;

    const std::vector<std::string> env{displayEnvironment()};
    auto run = [&](std::vector<std::string> argv) {
        ChildProcess p(argv, env);
        return p.waitForExit(10000);
    };
    // A laptop's screen is the server's one output as it comes.
    if (!laptopScreen()) {
        run({"xrandr", "--setmonitor", "left", "1280/338x1080/285+0+0", "screen"});
        run({"xrandr", "--setmonitor", "right", "1280/338x720/190+1280+0", "none"});
    }

    configDir_ = (fs::temp_directory_path() / ("qb-x11-test-" + windowManager() + "-" + std::to_string(::getpid()))).string();
    fs::create_directories(configDir_);
    return openbox ? startOpenbox(why) : startDesktop(why);
}

bool X11TestServer::startOpenbox(std::string& why) {
    ::setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
    std::vector<std::string> argv{"openbox"};
    // The packaged rc.xml is found through the XDG folders when the user has none.
    std::vector<std::string> environment{displayEnvironment(), "XDG_CONFIG_HOME=" + configDir_ + "/config"};
    if (windowManager() == "openbox") {
        std::ofstream(configDir_ + "/rc.xml") << openboxConfig;
        argv.insert(argv.end(), {"--config-file", configDir_ + "/rc.xml"});
    }
    manager_ = std::make_unique<ChildProcess>(argv, environment);
    if (!managerUp(*manager_)) return (why = "openbox did not start"), false;
    return true;
}

std::vector<std::vector<std::string>> X11TestServer::desktopDaemons() {
    const std::string wm = windowManager();
    // The settings daemons of the desktops these managers come with: they hold the desktop's
    // own chords (Xfce's lock, terminal and xkill; MATE's media keys) and its XSETTINGS.
    if (wm == "xfwm4") return {{"xfsettingsd", "--disable-wm-check", "--sm-client-disable"}};
    if (wm == "marco") return {{"mate-settings-daemon"}};
    return {};
}

std::vector<std::string> X11TestServer::managerCommand() {
    const std::string wm = windowManager();
    if (wm == "xfwm4") return {"xfwm4", "--compositor=on", "--sm-client-disable"};
    if (wm == "metacity" || wm == "marco") return {wm, "--sm-disable", "--composite"};
    if (wm == "cinnamon") return {wm, "--sm-disable"};
    return {wm};
}

bool X11TestServer::startDesktop(std::string& why) {
    // Services the bus starts (settings stores, kglobalaccel) keep their files in our folder,
    // and no manager reads the configuration of the user running the tests. A home and a
    // runtime folder of its own too: Cinnamon keeps its applets' settings under the home, and
    // two desktops started at once beside each other (parallel tests) must not share them.
    fs::create_directories(configDir_ + "/home");
    fs::create_directories(configDir_ + "/runtime");
    fs::permissions(configDir_ + "/runtime", fs::perms::owner_all, fs::perm_options::replace);
    const std::vector<std::string> private_{"HOME=" + configDir_ + "/home",
                                            "XDG_RUNTIME_DIR=" + configDir_ + "/runtime",
                                            "XDG_CONFIG_HOME=" + configDir_ + "/config",
                                            "XDG_CACHE_HOME=" + configDir_ + "/cache",
                                            "XDG_DATA_HOME=" + configDir_ + "/data",
                                            "ICEWM_PRIVCFG=" + configDir_ + "/icewm", "NO_AT_BRIDGE=1",
                                            displayEnvironment()};
    try {
        bus_ = std::make_unique<SessionBus>(configDir_, private_);
    } catch (const std::exception&) {
        return (why = "the D-Bus session bus did not start"), false;
    }
    // Everything started from here on (the manager, GTK clients) uses this bus, without the
    // accessibility bus GTK would start beside it.
    ::setenv("DBUS_SESSION_BUS_ADDRESS", bus_->address().c_str(), 1);
    ::setenv("NO_AT_BRIDGE", "1", 1);
    std::vector<std::string> environment = private_;
    environment.push_back(bus_->environmentEntry());
    const std::string wm = windowManager();
    manager_ = std::make_unique<ChildProcess>(managerCommand(), environment);
    if (!managerUp(*manager_)) return (why = wm + " did not start"), false;
    // Clients draw their shadows only once a compositor holds the screen's selection.
    if (composited() && !selectionOwned("_NET_WM_CM_S0", *manager_)) {
        return (why = "the " + wm + " compositor did not start"), false;
    }
    // Cinnamon loads its panel's applets after it manages windows; the menu's, which binds the
    // Super key, comes last. Beside a full test run it now and then never loads them (or
    // ends): it is given a second start before the tests are told it is missing.
    if (wm == "cinnamon" && !superKeyBound(*manager_)) {
        const bool ended = manager_->exited();
        manager_.reset();
        manager_ = std::make_unique<ChildProcess>(managerCommand(), environment);
        if (!managerUp(*manager_) || !superKeyBound(*manager_)) {
            return (why = std::string("the Cinnamon menu did not load, twice (the first ") +
                          (ended ? "ended" : "kept running") + ")"),
                   false;
        }
    }
    for (const std::vector<std::string>& command : desktopDaemons()) {
        daemons_.push_back(std::make_unique<ChildProcess>(command, environment));
        // Both settings daemons take the XSETTINGS selection once their plugins (key grabs
        // among them) are loaded.
        if (!selectionOwned("_XSETTINGS_S0", *daemons_.back())) {
            return (why = command.front() + " did not start"), false;
        }
    }
    return true;
}

bool X11TestServer::selectionOwned(const std::string& name, ChildProcess& owner) {
    auto cookie = xcb_intern_atom(keeper_, 0, static_cast<std::uint16_t>(name.size()), name.c_str());
    auto atom = xcb_intern_atom_reply(keeper_, cookie, nullptr);
    const xcb_atom_t selection = atom ? atom->atom : XCB_NONE;
    std::free(atom);
    for (qb::test::MachineDeadline deadline(startLimit); !deadline.expired();) {
        auto reply = xcb_get_selection_owner_reply(keeper_, xcb_get_selection_owner(keeper_, selection), nullptr);
        const bool owned = reply && reply->owner != XCB_NONE;
        std::free(reply);
        if (owned) return true;
        if (owner.exited()) break;
        wait(10);
    }
    return false;
}

bool X11TestServer::superKeyBound(ChildProcess& owner) {
    xcb_connection_t* c = keeper_;
    xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    std::free(xcb_input_xi_query_version_reply(c, xcb_input_xi_query_version(c, 2, 2), nullptr));
    // Super_L in the usual keymaps; its XInput grab refuses ours once the menu holds it.
    const std::uint32_t superLeft = 133;
    const std::uint32_t mask = XCB_INPUT_XI_EVENT_MASK_KEY_PRESS;
    const std::uint32_t bare = 0;
    for (qb::test::MachineDeadline deadline(startLimit); !deadline.expired();) {
        // The ungrab goes right behind the grab, before the grab's reply is read: a probe grab
        // held while its reply travels (long on a loaded machine) would refuse the menu's own
        // grab, which Cinnamon never tries again.
        const auto grab = xcb_input_xi_passive_grab_device(c, XCB_CURRENT_TIME, root, XCB_CURSOR_NONE, superLeft,
                                                           XCB_INPUT_DEVICE_ALL_MASTER, 1, 1, XCB_INPUT_GRAB_TYPE_KEYCODE,
                                                           XCB_INPUT_GRAB_MODE_22_ASYNC, XCB_INPUT_GRAB_MODE_22_ASYNC, 0,
                                                           &mask, &bare);
        xcb_input_xi_passive_ungrab_device(c, root, superLeft, XCB_INPUT_DEVICE_ALL_MASTER, 1,
                                           XCB_INPUT_GRAB_TYPE_KEYCODE, &bare);
        xcb_flush(c);
        auto* reply = xcb_input_xi_passive_grab_device_reply(c, grab, nullptr);
        const bool refused = reply && xcb_input_xi_passive_grab_device_modifiers_length(reply) > 0;
        std::free(reply);
        if (refused) return true;
        if (owner.exited()) break;
        wait(50);
    }
    return false;
}

bool X11TestServer::managerUp(ChildProcess& manager) {
    xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(keeper_)).data->root;
    bool announced = false;
    for (qb::test::MachineDeadline deadline(startLimit); !announced && !deadline.expired();) {
        announced = wmRunning(keeper_, root);
        if (announced || manager.exited()) break;
        wait(10);
    }
    // Managers announce themselves before they load their theme and start handling
    // requests: a probe window that gets managed shows it is really running.
    return announced && probeManaged(root);
}

bool X11TestServer::probeManaged(xcb_window_t root) {
    xcb_connection_t* c = keeper_;
    auto cookie = xcb_intern_atom(c, 0, 16, "_NET_CLIENT_LIST");
    auto atom = xcb_intern_atom_reply(c, cookie, nullptr);
    if (!atom) return false;
    const xcb_atom_t clientList = atom->atom;
    std::free(atom);
    auto listed = [&](xcb_window_t window) {
        auto reply = xcb_get_property_reply(c, xcb_get_property(c, 0, root, clientList, XCB_ATOM_WINDOW, 0, 1024), nullptr);
        bool found = false;
        if (reply && reply->format == 32) {
            auto* ids = static_cast<xcb_window_t*>(xcb_get_property_value(reply));
            for (int i = 0; i < xcb_get_property_value_length(reply) / 4; ++i) found = found || ids[i] == window;
        }
        std::free(reply);
        return found;
    };
    xcb_window_t probe = xcb_generate_id(c);
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    xcb_create_window(c, XCB_COPY_FROM_PARENT, probe, root, 0, 0, 10, 10, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen->root_visual, 0, nullptr);
    // A map request that reaches openbox while it is still starting can be dropped, so the
    // probe asks again every half second.
    bool managed = false;
    qb::test::MachineDeadline deadline(startLimit);
    for (int attempt = 0; !managed && !deadline.expired(); ++attempt) {
        if (attempt % 50 == 0) {
            xcb_map_window(c, probe);
            xcb_flush(c);
        }
        managed = listed(probe);
        if (!managed) wait(10);
    }
    xcb_destroy_window(c, probe);
    xcb_flush(c);
    for (qb::test::MachineDeadline gone(startLimit); managed && listed(probe) && !gone.expired();) wait(10);
    return managed;
}

bool X11TestServer::killManager() {
    const std::string wm = windowManager();
    if ((wm != "openbox" && wm != "openbox-stock") || !manager_) return false;
    ::kill(manager_->pid(), SIGKILL);
    const bool ended = manager_->waitForExit(30000);
    manager_.reset();
    return ended;
}

bool X11TestServer::restartManager() {
    if (manager_) return true;
    std::string why;
    return startOpenbox(why);
}

void X11TestServer::setResources(const std::string& text) {
    xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(keeper_)).data->root;
    if (text.empty()) {
        xcb_delete_property(keeper_, root, XCB_ATOM_RESOURCE_MANAGER);
    } else {
        xcb_change_property(keeper_, XCB_PROP_MODE_REPLACE, root, XCB_ATOM_RESOURCE_MANAGER, XCB_ATOM_STRING, 8,
                            static_cast<std::uint32_t>(text.size()), text.data());
    }
    std::free(xcb_get_input_focus_reply(keeper_, xcb_get_input_focus(keeper_), nullptr));  // done when this returns
}

X11TestServer::~X11TestServer() {
    daemons_.clear();
    manager_.reset();
    // Services the bus started (xfwm4's settings store) save their files when the bus goes:
    // they are waited for, so the folder is removed after them.
    bus_.reset();
    if (keeper_) xcb_disconnect(keeper_);
    xvfb_.reset();
    if (lockFd_ >= 0) ::close(lockFd_);
    std::error_code ignored;
    if (!configDir_.empty()) fs::remove_all(configDir_, ignored);
}

}  // namespace qb::x11test
