// $PATH and desktop-entry lookups for starting other programs.
#include "platform/linux/LinuxPrograms.h"

#include <sys/random.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <random>

#include "core/appid/AppIds.h"
#include "core/appid/DesktopEntryFile.h"
#include "platform/x11/ProcessLauncher.h"

namespace qb::linux_desktop {

namespace {

// stat follows symbolic links, so a link counts when its target is a regular file. The type test
// is needed because a folder with search permission passes X_OK too.
bool isExecutableFile(const std::string& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return false;
    return ::access(path.c_str(), X_OK) == 0;
}

// 16 hexadecimal digits from the system's random source, which no other program can foresee.
std::string randomHex() {
    unsigned char bytes[8];
    std::size_t filled = 0;
    // getrandom may deliver fewer bytes than asked for, so each pass continues at bytes + filled.
    // An interrupted call is retried; any other error leaves the loop with filled below 8.
    while (filled < sizeof bytes) {
        const ssize_t got = ::getrandom(bytes + filled, sizeof bytes - filled, 0);
        if (got < 0 && errno != EINTR) break;
        if (got > 0) filled += static_cast<std::size_t>(got);
    }
    // A partial result is not kept: all eight bytes are drawn again, each from the low 8 bits of
    // one draw.
    if (filled < sizeof bytes) {
        std::random_device device;
        for (unsigned char& byte : bytes) byte = static_cast<unsigned char>(device());
    }
    static constexpr char hex[] = "0123456789abcdef";
    std::string text;
    for (const unsigned char byte : bytes) {
        // High half first, so the byte 0x3A becomes "3a" and eight bytes give 16 digits.
        text.push_back(hex[byte >> 4]);
        text.push_back(hex[byte & 0x0F]);
    }
    return text;
}

}  // namespace

std::optional<std::string> LinuxPrograms::findProgram(std::string_view name) {
    if (name.empty() || name.find('/') != std::string_view::npos) return std::nullopt;
    const char* path = std::getenv("PATH");
    const std::string_view folders = path ? path : "/usr/local/bin:/usr/bin:/bin";
    std::size_t start = 0;
    // start may equal the size: "/bin:" leaves start at 5 after the colon, which is a valid
    // position for substr and yields one last, empty entry.
    while (start <= folders.size()) {
        const std::size_t colon = folders.find(':', start);
        const std::size_t end = colon == std::string_view::npos ? folders.size() : colon;
        const std::string_view folder = folders.substr(start, end - start);
        // An empty entry would mean the working folder: never searched.
        if (!folder.empty() && folder.front() == '/') {
            std::string candidate(folder);
            // A folder listed as "/opt/bin/" already ends in a slash and gets no second one.
            if (candidate.back() != '/') candidate += '/';
            candidate += name;
            if (isExecutableFile(candidate)) return candidate;
        }
        if (colon == std::string_view::npos) break;
        start = colon + 1;
    }
    return std::nullopt;
}

std::optional<std::vector<std::string>> LinuxPrograms::desktopEntryCommand(std::string_view id) {
    const auto installed = apps_.installed();
    const InstalledApp* app = AppIds::entryOf(id, *installed);
    // An id that matches no installed entry gives nullopt, so the pointer is not followed when
    // null.
    if (!app) return std::nullopt;
    return DesktopEntryFile::launchArguments(*app);
}

std::optional<std::int32_t> LinuxPrograms::spawn(const std::vector<std::string>& argv) {
    // An empty argv takes the same path as a failed start: pid is -1 and the caller gets nullopt.
    const int pid = argv.empty() ? -1 : x11::ProcessLauncher::spawn(argv);
    if (pid < 0) return std::nullopt;
    return pid;
}

std::optional<port::ProgramPort::NotifiedStart> LinuxPrograms::spawnWithStartupId(
    const std::vector<std::string>& argv) {
    if (argv.empty()) return std::nullopt;
    // The atomic increment gives simultaneous callers different counts, starting at 1: process 812
    // begins its first id with "quillbay-812-1-".
    std::string id = "quillbay-" + std::to_string(::getpid()) + "-" + std::to_string(++starts_) + "-" + randomHex();
    // Without a connection the time is XCB_CURRENT_TIME, which is 0 and names no real moment, so
    // the suffix is left out instead of reading "_TIME0".
    const auto time = connection_ ? connection_->userTime() : XCB_CURRENT_TIME;
    if (time != XCB_CURRENT_TIME) id += "_TIME" + std::to_string(time);
    const int pid = x11::ProcessLauncher::spawn(argv, {"DESKTOP_STARTUP_ID=" + id});
    if (pid < 0) return std::nullopt;
    // The id is moved out only here, after the child's environment entry has been built from it.
    return NotifiedStart{pid, std::move(id)};
}

std::optional<port::ProgramPort::ProcessEnd> LinuxPrograms::ended(std::int32_t pid) {
    const auto status = pid > 0 ? x11::ProcessLauncher::endStatus(pid) : std::nullopt;
    if (!status) return std::nullopt;
    // The two kinds of ending need different macros: death by signal 9 gives {true, 9}, and exit
    // status 3 gives {false, 3}.
    if (WIFSIGNALED(*status)) return ProcessEnd{true, WTERMSIG(*status)};
    return ProcessEnd{false, WEXITSTATUS(*status)};
}

}  // namespace qb::linux_desktop
