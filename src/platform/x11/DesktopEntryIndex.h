// The installed applications' XDG desktop entries: found by desktop-file id or by the window
// class their windows carry (StartupWMClass), and their Exec lines split into argument
// vectors. The index is read again whenever an applications folder changes.
#pragma once

#include <ctime>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qb::x11 {

struct InstalledApp {
    std::string id;    // desktop-file id, e.g. "org.gnome.Calculator"
    std::string path;  // the .desktop file
    std::string name;
    std::string exec;  // Exec as written (unescaped once)
    std::string startupWMClass;
    friend bool operator==(const InstalledApp&, const InstalledApp&) = default;
};

class DesktopEntryIndex {
public:
    // Applications folders in priority order; empty means $XDG_DATA_HOME (else
    // ~/.local/share) then each of $XDG_DATA_DIRS (else /usr/local/share:/usr/share), each
    // with "/applications".
    explicit DesktopEntryIndex(std::vector<std::string> folders = {});

    std::optional<InstalledApp> byId(std::string_view id);
    // StartupWMClass equal to the class or instance (case-insensitive ASCII), else an id
    // equal to either (same comparison).
    std::optional<InstalledApp> byWindowClass(std::string_view wmClass, std::string_view wmInstance);
    // While a Hold lives, lookups use the index as it was when the hold began instead of
    // checking the folders each time: one check for a listing of many applications.
    class Hold {
    public:
        explicit Hold(DesktopEntryIndex& index);
        ~Hold();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        DesktopEntryIndex& index_;
    };

    // Reads one file; nullopt when it is no application entry or has no Exec.
    static std::optional<InstalledApp> read(const std::string& path, std::string id);

    // Exec split per the Desktop Entry Specification: blanks separate arguments, double
    // quotes group with "\\" escaping '"', '`', '$' and '\\'; field codes (%f %u %i ...)
    // are dropped and "%%" is "%". nullopt for an unbalanced quote or an empty line.
    static std::optional<std::vector<std::string>> execArguments(std::string_view exec);

private:
    void refresh();
    std::vector<std::string> folders_;
    std::vector<std::timespec> stamps_;
    std::vector<InstalledApp> apps_;
    bool loaded_ = false;
    int holds_ = 0;  // live Holds
    std::mutex lock_;
};

}  // namespace qb::x11
