// Reading what the desktop says of its panels; see DesktopAppearanceReading.h.
#include "platform/linux/DesktopAppearanceReading.h"

#include <cstdlib>

#include "core/look/DesktopAppearance.h"
#include "core/paths/RegularFile.h"
#include "platform/linux/ProgramOutput.h"

namespace qb::linux_desktop::DesktopAppearanceReading {

namespace {

namespace DA = look::DesktopAppearance;

// Settings files are small; anything larger is not one.
constexpr std::size_t fileLimit = 1 << 20;

// The absolute entries of a colon-separated list, else `fallback`.
std::vector<std::string> folders(const char* list, std::vector<std::string> fallback) {
    // An empty entry at the end is visited and dropped: for "/etc/xdg:" (9 characters) the passes
    // start at 0 and 9, and the next start, 10, ends the loop. "/a:b::/c" gives /a and /c. A null
    // or empty list, or one with only relative entries, gives the fallback.
    std::vector<std::string> out;
    const std::string text = list ? list : "";
    for (std::size_t from = 0; from <= text.size();) {
        const std::size_t colon = std::min(text.find(':', from), text.size());
        const std::string entry = text.substr(from, colon - from);
        if (!entry.empty() && entry.front() == '/') out.push_back(entry);
        from = colon + 1;
    }
    return out.empty() ? fallback : out;
}

// The same rule as in folders() for a single path: unset, empty or relative means the fallback.
std::string folder(const char* variable, const std::string& fallback) {
    const char* value = std::getenv(variable);
    return value && value[0] == '/' ? std::string(value) : fallback;
}

std::optional<std::string> file(const std::string& path) { return RegularFile::read(path, fileLimit); }

// The first of `name` in the user's configuration folder and then the system's that says
// something through `says`.
std::optional<look::Appearance> configFile(const Places& places, const std::string& name,
                                           const std::function<std::optional<look::Appearance>(const std::string&)>& says) {
    std::vector<std::string> in{places.configHome};
    in.insert(in.end(), places.configDirs.begin(), places.configDirs.end());
    for (const std::string& base : in) {
        if (const auto text = file(base + "/" + name)) {
            // A file that exists but says nothing clear does not end the search; the next folder
            // is tried.
            if (auto said = says(*text)) return said;
        }
    }
    return std::nullopt;
}

// Two searches in a row: the configuration folders for a theme name, the user's first, then the
// data folders for that theme's panel style.
std::optional<look::Appearance> lxqt(const Places& places) {
    std::optional<std::string> theme;
    std::vector<std::string> configs{places.configHome};
    configs.insert(configs.end(), places.configDirs.begin(), places.configDirs.end());
    for (const std::string& base : configs) {
        if (const auto text = file(base + "/lxqt/lxqt.conf")) theme = DA::lxqtTheme(*text);
        if (theme) break;
    }
    if (!theme) return std::nullopt;
    std::vector<std::string> data{places.dataHome};
    data.insert(data.end(), places.dataDirs.begin(), places.dataDirs.end());
    for (const std::string& base : data) {
        // The first style sheet found decides, even if nothing can be told from it; unlike
        // configFile, later folders are then not tried.
        if (const auto qss = file(base + "/lxqt/themes/" + *theme + "/lxqt-panel.qss")) return DA::ofLxqtPanelStyle(*qss);
    }
    return std::nullopt;
}

}  // namespace

Places Places::fromEnvironment(const std::string& home) {
    Places places;
    const char* desktop = std::getenv("XDG_CURRENT_DESKTOP");
    places.currentDesktop = desktop ? desktop : "";
    places.configHome = folder("XDG_CONFIG_HOME", home + "/.config");
    places.configDirs = folders(std::getenv("XDG_CONFIG_DIRS"), {"/etc/xdg"});
    places.dataHome = folder("XDG_DATA_HOME", home + "/.local/share");
    places.dataDirs = folders(std::getenv("XDG_DATA_DIRS"), {"/usr/local/share", "/usr/share"});
    return places;
}

std::optional<look::Appearance> read(const Places& places, const Portal& portal) {
    // Set before the portal is asked, so whatever time the portal takes is no longer there for the
    // programs below.
    const Deadline deadline = std::chrono::steady_clock::now() + patience;
    if (portal) {
        if (const auto scheme = portal(deadline)) {
            // A scheme that gives no clear answer falls through to the desktop's own settings.
            if (auto said = DA::ofColorScheme(*scheme)) return said;
        }
    }
    // A program is started only while the deadline has not passed, and ended when it passes.
    const auto output = [&](const std::vector<std::string>& argv) -> std::string {
        // A skipped program looks the same as one without output: the caller gets an empty text.
        if (std::chrono::steady_clock::now() >= deadline) return {};
        return ProgramOutput::run(argv, deadline, fileLimit).output.value_or(std::string());
    };
    switch (DA::desktopOf(places.currentDesktop)) {
        case DA::Desktop::kde:
            // plasmarc is tried in every folder before kdeglobals in any, so a system-wide
            // plasmarc that says something wins over the user's own kdeglobals.
            if (auto said = configFile(places, "plasmarc", DA::ofPlasmaStyle)) return said;
            return configFile(places, "kdeglobals", DA::ofKdeGlobals);
        case DA::Desktop::lxqt:
            return lxqt(places);
        case DA::Desktop::xfce:
            // Xfce's answer is final here: without a clear theme name the GSettings and GTK steps
            // below are not tried.
            return DA::ofThemeName(output({"xfconf-query", "-c", "xsettings", "-p", "/Net/ThemeName"}));
        case DA::Desktop::gtk:
            break;
    }
    // Both values are fetched before judging, since ofGsettings weighs them together. If the
    // deadline passes meanwhile, settings.ini below is still read, as file reads do not look at
    // the deadline.
    const std::string scheme = output({"gsettings", "get", "org.gnome.desktop.interface", "color-scheme"});
    const std::string theme = output({"gsettings", "get", "org.gnome.desktop.interface", "gtk-theme"});
    if (auto said = DA::ofGsettings(scheme, theme)) return said;
    return configFile(places, "gtk-3.0/settings.ini", DA::ofGtkSettings);
}

}  // namespace qb::linux_desktop::DesktopAppearanceReading
