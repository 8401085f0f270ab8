// A plain line reader for the [Desktop Entry] group: the keys needed here are never
// localized, so locale suffixes ("Name[de]") are skipped.
#include "platform/x11/DesktopEntryIndex.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "core/base/Utf8.h"

namespace qb::x11 {

namespace fs = std::filesystem;

namespace {

// Keeps an in-memory list of the application entries found below a set of folders and answers
// lookups from it. Each lookup takes the lock and calls refresh, which compares the folders'
// modification times with the stored ones and scans again only when they differ. A Hold suspends
// that check while it lives. The scan passes each file to read, which accepts or rejects it, and
// the order of the folders decides which of two equal ids counts. Splitting an Exec line uses no
// index state and needs no lock.
std::vector<std::string> defaultFolders() {
    std::vector<std::string> out;
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    if (dataHome && *dataHome == '/') {
        out.push_back(std::string(dataHome) + "/applications");
    } else if (home && *home) {
        out.push_back(std::string(home) + "/.local/share/applications");
    }
    const char* dirs = std::getenv("XDG_DATA_DIRS");
    std::string list = (dirs && *dirs) ? dirs : "/usr/local/share:/usr/share";
    std::size_t start = 0;
    // The bound includes size() so that the last piece is handled: "/a:/b" has size 5, the second
    // piece ends at 5, and start becomes 6. Empty and relative pieces are dropped, so "/a::b" adds
    // only "/a/applications".
    while (start <= list.size()) {
        std::size_t end = list.find(':', start);
        if (end == std::string::npos) end = list.size();
        std::string dir = list.substr(start, end - start);
        if (!dir.empty() && dir[0] == '/') out.push_back(dir + "/applications");
        start = end + 1;
    }
    return out;
}

// Backslash escapes of string values: \s \n \t \r \\.
std::string unescape(std::string_view value) {
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept as a plain character.
        if (value[i] != '\\' || i + 1 == value.size()) {
            out += value[i];
            continue;
        }
        char next = value[++i];
        switch (next) {
            case 's': out += ' '; break;
            case 'n': out += '\n'; break;
            case 't': out += '\t'; break;
            case 'r': out += '\r'; break;
            case '\\': out += '\\'; break;
            default:
                // An unknown escape keeps its backslash, because Exec has a second level of
                // quoting: "\$" must reach execArguments unchanged to be resolved there.
                out += '\\';
                out += next;
        }
    }
    return out;
}

bool equalsFolded(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Folds A to Z by hand, so the result does not depend on the locale and bytes of
        // multi-byte characters must match exactly.
        auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

std::timespec stamp(const std::string& folder) {
    struct stat info {};
    // A missing folder gets the zero stamp. It compares equal while the folder stays missing and
    // differs once it appears, which triggers a scan.
    if (::stat(folder.c_str(), &info) != 0) return {};
    return info.st_mtim;
}

}  // namespace

// No folder is read here; the first lookup or Hold loads the index.
DesktopEntryIndex::DesktopEntryIndex(std::vector<std::string> folders)
    : folders_(folders.empty() ? defaultFolders() : std::move(folders)) {}

std::optional<InstalledApp> DesktopEntryIndex::read(const std::string& path, std::string id) {
    std::ifstream in(path);
    if (!in) return std::nullopt;
    InstalledApp app;
    app.id = std::move(id);
    app.path = path;
    bool inEntry = false;
    bool application = false;
    bool hidden = false;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        if (line[0] == '[') {
            // Any other group header switches reading off, so the Name and Exec of a later
            // "[Desktop Action ...]" group cannot overwrite those of the entry itself.
            inEntry = line == "[Desktop Entry]";
            continue;
        }
        if (!inEntry) continue;
        // Only the first "=" separates: "Exec=env A=1 prog" gives the value "env A=1 prog".
        auto equals = line.find('=');
        if (equals == std::string::npos) continue;
        std::string key = line.substr(0, equals);
        while (!key.empty() && key.back() == ' ') key.pop_back();
        std::string value = line.substr(equals + 1);
        // Strips leading blanks. A value made of blanks alone finds no other character and is
        // erased whole.
        value.erase(0, value.find_first_not_of(' ') == std::string::npos ? value.size() : value.find_first_not_of(' '));
        if (key == "Type") application = value == "Application";
        else if (key == "Name") app.name = Utf8::sanitized(unescape(value));
        else if (key == "Exec") app.exec = unescape(value);
        else if (key == "StartupWMClass") app.startupWMClass = Utf8::sanitized(unescape(value));
        else if (key == "Hidden") hidden = value == "true";
    }
    // Decided after the whole file is read, since the keys may come in any order.
    if (!application || hidden || app.exec.empty()) return std::nullopt;
    return app;
}

DesktopEntryIndex::Hold::Hold(DesktopEntryIndex& index) : index_(index) {
    const std::lock_guard guard(index_.lock_);
    // Refreshes before counting itself, because refresh returns early while a hold is live. A
    // second Hold inside a first therefore shares the first one's index. The lock is released when
    // the constructor ends, so lookups made during the hold can take it.
    index_.refresh();
    ++index_.holds_;
}

DesktopEntryIndex::Hold::~Hold() {
    const std::lock_guard guard(index_.lock_);
    --index_.holds_;
}

// The caller must hold lock_: this replaces apps_ and stamps_, and the mutex is not recursive, so
// it is not taken again here.
void DesktopEntryIndex::refresh() {
    if (loaded_ && holds_ > 0) return;
    std::vector<std::timespec> now;
    for (const std::string& folder : folders_) now.push_back(stamp(folder));
    auto same = [](const std::timespec& a, const std::timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; };
    if (loaded_ && std::equal(now.begin(), now.end(), stamps_.begin(), stamps_.end(), same)) return;
    // The stamps were taken before the scan. A folder that changes while it is being scanned then
    // differs from its stored stamp, and the next lookup scans again.
    stamps_ = now;
    loaded_ = true;
    apps_.clear();
    std::vector<std::string> seen;
    for (const std::string& folder : folders_) {
        std::error_code error;
        fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, error);
        // A folder that is missing or cannot be opened contributes nothing, and the remaining
        // folders are still scanned.
        if (error) continue;
        std::vector<fs::path> files;
        for (; it != fs::recursive_directory_iterator(); it.increment(error)) {
            if (error) break;
            if (it->path().extension() == ".desktop") files.push_back(it->path());
        }
        // Directory iteration has no defined order. Sorting fixes the order of apps_, and with it
        // which entry a window class finds first when several match.
        std::sort(files.begin(), files.end());
        for (const fs::path& file : files) {
            // The id is the path below the folder with "/" turned into "-".
            std::string id = fs::relative(file, folder, error).replace_extension().string();
            if (error) continue;
            // For example "kde/org.foo.Bar.desktop" loses its last extension and becomes
            // "kde-org.foo.Bar".
            std::replace(id.begin(), id.end(), '/', '-');
            if (std::find(seen.begin(), seen.end(), id) != seen.end()) continue;  // an earlier folder wins
            // Recorded before the file is read, so an entry that read rejects still claims its id:
            // a user's file with Hidden=true masks the system-wide entry of the same name.
            seen.push_back(id);
            if (auto app = read(file.string(), id)) apps_.push_back(std::move(*app));
        }
    }
}

std::optional<InstalledApp> DesktopEntryIndex::byId(std::string_view id) {
    std::lock_guard guard(lock_);
    refresh();
    for (const InstalledApp& app : apps_) {
        // Returns a copy made under the lock, so it stays valid when a later refresh clears apps_.
        if (app.id == id) return app;
    }
    return std::nullopt;
}

std::optional<InstalledApp> DesktopEntryIndex::byWindowClass(std::string_view wmClass, std::string_view wmInstance) {
    std::lock_guard guard(lock_);
    refresh();
    // Both names are tried against StartupWMClass before either is compared with an id, so a
    // declared class beats an id that happens to match.
    for (std::string_view name : {wmClass, wmInstance}) {
        // An empty name has to be skipped: it would equal the empty startupWMClass of entries that
        // do not declare one.
        if (name.empty()) continue;
        for (const InstalledApp& app : apps_) {
            if (equalsFolded(app.startupWMClass, name)) return app;
        }
    }
    for (std::string_view name : {wmClass, wmInstance}) {
        if (name.empty()) continue;
        for (const InstalledApp& app : apps_) {
            if (equalsFolded(app.id, name)) return app;
        }
    }
    return std::nullopt;
}

// Walks the line once with two flags: quoted means inside double quotes, inArgument means that an
// argument has begun, even if it is still empty. The line app "a \$b" %f gives the two arguments
// app and a $b.
std::optional<std::vector<std::string>> DesktopEntryIndex::execArguments(std::string_view exec) {
    std::vector<std::string> out;
    std::string current;
    bool inArgument = false;
    bool quoted = false;
    for (std::size_t i = 0; i < exec.size(); ++i) {
        char c = exec[i];
        if (quoted) {
            if (c == '"') {
                quoted = false;
            } else if (c == '\\' && i + 1 < exec.size() &&
                       (exec[i + 1] == '"' || exec[i + 1] == '`' || exec[i + 1] == '$' || exec[i + 1] == '\\')) {
                current += exec[++i];
            } else if (c == '%' && i + 1 < exec.size() && exec[i + 1] == '%') {
                current += '%';
                ++i;
            } else {
                current += c;
            }
            continue;
        }
        if (c == ' ' || c == '\t') {
            if (inArgument) out.push_back(std::move(current));
            current.clear();
            inArgument = false;
            continue;
        }
        if (c == '"') {
            quoted = true;
            // Set at the quote itself, so that "" yields an empty argument instead of none.
            inArgument = true;
            continue;
        }
        // A lone "%" at the end of the line has no code after it and is kept as text.
        if (c == '%' && i + 1 < exec.size()) {
            // A dropped field code does not start an argument, so "app %U" gives just "app", while
            // "--file=%f" leaves "--file=".
            char code = exec[++i];
            if (code == '%') {
                current += '%';
                inArgument = true;
            }
            // Field codes stand for files, URLs, the icon or the name: nothing is passed.
            continue;
        }
        current += c;
        inArgument = true;
    }
    if (quoted) return std::nullopt;
    if (inArgument) out.push_back(std::move(current));
    // A returned vector therefore has at least one element, and callers can take the first as the
    // program.
    if (out.empty()) return std::nullopt;
    return out;
}

}  // namespace qb::x11
