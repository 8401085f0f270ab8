// quillbay-cli: gathers what a command needs from the process, runs the command line through
// the session and prints its result.
#include <unistd.h>

#include <chrono>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/session/HomeFolder.h"
#include "cli/session/HostBinary.h"
#include "cli/session/QuillbaySession.h"
#include "core/base/Utf8.h"
#include "core/paths/OwnFolder.h"

namespace {

// getcwd() itself: std::filesystem would bring its own pages of code into every start.
std::string workingFolder() {
    std::vector<char> buffer(PATH_MAX);
    while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE) return {};
        buffer.resize(buffer.size() * 2);
    }
    return buffer.data();
}

// Writes every byte; errors (a closed pipe included) are not reported.
void writeAll(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t written = ::write(fd, text.data(), text.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return;
        }
        text.remove_prefix(static_cast<std::size_t>(written));
    }
}

}  // namespace

int main(int argc, char** argv) {
    // A reader that goes away early (quillbay ... | head) must not kill the tool mid-write.
    std::signal(SIGPIPE, SIG_IGN);
    qb::OwnFolder::keepOthersFromWriting();

    qb::QuillbaySession::Input input;
    for (int index = 1; index < argc; ++index) input.arguments.push_back(qb::Utf8::sanitized(argv[index]));
    input.folders = qb::UserFolders::fromEnvironment(qb::HomeFolder::current());
    input.hostBinary = []() -> std::optional<std::string> { return qb::HostBinary::locateHostBinary(); };
    input.interactive = ::isatty(STDIN_FILENO) == 1;
    input.now = std::chrono::system_clock::now();
    input.workingDirectory = workingFolder();

    const qb::SessionResult result = qb::QuillbaySession::run(input);
    if (!result.stdout.empty()) writeAll(STDOUT_FILENO, result.stdout);
    if (!result.stderr.empty()) writeAll(STDERR_FILENO, result.stderr);
#if defined(__SANITIZE_ADDRESS__)
    return result.exitCode;  // the leak checker runs at exit
#else
    // Nothing is buffered (no stdio) and nothing needs cleaning up: the destructors of the
    // runtime's statics would only bring pages of code in at the end of every run.
    ::_exit(result.exitCode);
#endif
}
