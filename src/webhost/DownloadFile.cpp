// Exclusive download files; see DownloadFile.h.
#include "webhost/DownloadFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "core/navigation/DownloadName.h"

namespace qb::webhost::DownloadFile {

// Only the last dot starts the extension, so "archive.tar.gz" with n = 2 becomes
// "archive.tar-2.gz".
std::string numberedName(std::string_view safeName, int n) {
    const std::size_t dot = safeName.rfind('.');
    std::string counter(1, '-');
    counter += std::to_string(n);
    if (dot == std::string_view::npos || dot == 0) return std::string(safeName) + counter;
    return std::string(safeName.substr(0, dot)) + counter + std::string(safeName.substr(dot));
}

std::optional<std::string> reserve(const std::string& folder, std::string_view suggested) {
    std::error_code error;
    // The error is not read: without the folder, the open below fails and ends the search.
    std::filesystem::create_directories(folder, error);
    const std::string safe = NavigationPolicy::safeDownloadName(suggested);
    for (int n = 1; n < 10000; ++n) {
        const std::string path = folder + "/" + (n == 1 ? safe : numberedName(safe, n));
        // O_EXCL makes the test and the creation one step, and a symbolic link at that name counts
        // as taken, even a dangling one.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (fd >= 0) {
            ::close(fd);
            // The empty file stays behind to hold the name.
            return path;
        }
        if (errno != EEXIST) return std::nullopt;
    }
    // Reached when all 9999 names are taken.
    return std::nullopt;
}

}  // namespace qb::webhost::DownloadFile
