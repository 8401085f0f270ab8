// posix_spawn with pipes for the black-box tests of the command-line program.
#include "ToolRun.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace qb::test {

namespace {

// The returned pointers borrow the strings' own storage, so the vector passed in must stay alive
// and unchanged until the spawn call is done. The closing null marks the end of the list for
// posix_spawn: two texts give three entries.
std::vector<char*> pointers(std::vector<std::string>& texts) {
    std::vector<char*> list;
    for (auto& text : texts) list.push_back(text.data());
    list.push_back(nullptr);
    return list;
}

void makePipe(int fds[2]) {
    // Close-on-exec keeps the original descriptors out of the program; only the dup2 copies on 0,
    // 1 and 2 survive. Otherwise the program would hold the write end of its own input pipe and
    // never read end-of-file.
    if (::pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
}

}  // namespace

RunningTool::RunningTool(const std::string& program, const std::vector<std::string>& arguments,
                         const ToolOptions& options) {
    int out[2];
    int err[2] = {-1, -1};
    int in[2] = {-1, -1};
    makePipe(out);
    if (options.readerGone) {
        // Closed before the program starts, so its first write meets a pipe without a reader.
        ::close(out[0]);
        // finish() skips a descriptor of -1, so no output is collected for this stream.
        out[0] = -1;
    }
    if (!options.mergeStandardError) makePipe(err);
    if (options.standardInput) makePipe(in);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (options.standardInput) {
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    } else {
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    }
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, options.mergeStandardError ? out[1] : err[1], 2);
    if (options.workingDirectory) posix_spawn_file_actions_addchdir_np(&actions, options.workingDirectory->c_str());

    std::vector<std::string> argv{program};
    // By convention the first argument is the program itself, so the caller's arguments start at
    // index 1.
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<std::string> envp = options.environment;
    auto argvPointers = pointers(argv);
    auto envPointers = pointers(envp);
    const int spawned = ::posix_spawn(&pid_, program.c_str(), &actions, nullptr, argvPointers.data(),
                                      envPointers.data());
    posix_spawn_file_actions_destroy(&actions);

    ::close(out[1]);
    // The parent must give up its write ends, or the reads in finish() would never reach
    // end-of-file.
    if (err[1] >= 0) ::close(err[1]);
    if (in[0] >= 0) ::close(in[0]);
    out_ = out[0];
    err_ = err[0];
    if (spawned != 0) {
        pid_ = -1;
        if (in[1] >= 0) ::close(in[1]);
        throw std::runtime_error("posix_spawn failed for " + program);
    }
    if (options.standardInput) {
        // Test inputs are small; a closed end (the tool ignores stdin) is not an error here.
        std::string_view rest = *options.standardInput;
        while (!rest.empty()) {
            const ssize_t written = ::write(in[1], rest.data(), rest.size());
            if (written <= 0) break;
            // A pipe may take only part of the text: if 65536 of 100000 bytes go in, the next
            // round offers the remaining 34464.
            rest.remove_prefix(static_cast<std::size_t>(written));
        }
        ::close(in[1]);
    }
}

// Waits for a program nobody finished, so that no zombie stays behind; this blocks until it ends.
// Exceptions stop here because one leaving a destructor would terminate the process.
RunningTool::~RunningTool() {
    if (!finished_) {
        try {
            finish();
        } catch (...) {
        }
    }
}

ToolResult RunningTool::finish() {
    // Set before any work, so the destructor does not start over if something below throws.
    finished_ = true;
    ToolResult result;
    std::vector<pollfd> open;
    if (out_ >= 0) open.push_back({out_, POLLIN, 0});
    if (err_ >= 0) open.push_back({err_, POLLIN, 0});
    char buffer[65536];
    while (!open.empty()) {
        if (::poll(open.data(), open.size(), -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (std::size_t index = 0; index < open.size();) {
            // Any event leads to a read, not just POLLIN: a closed pipe may report only POLLHUP,
            // and the read then returns 0.
            if (open[index].revents == 0) {
                ++index;
                continue;
            }
            const ssize_t count = ::read(open[index].fd, buffer, sizeof buffer);
            if (count > 0) {
                (open[index].fd == out_ ? result.stdout : result.stderr).append(buffer, static_cast<std::size_t>(count));
                ++index;
                continue;
            }
            if (count < 0 && errno == EINTR) continue;
            ::close(open[index].fd);
            // The next stream moves into this index, so it is not advanced.
            open.erase(open.begin() + static_cast<std::ptrdiff_t>(index));
        }
    }
    out_ = err_ = -1;
    int status = 0;
    if (pid_ > 0) {
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        // Exit status 3 stays 3, while death by SIGKILL (9) gives 137.
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    pid_ = -1;
    return result;
}

ToolResult runTool(const std::string& program, const std::vector<std::string>& arguments, const ToolOptions& options) {
    RunningTool tool(program, arguments, options);
    return tool.finish();
}

}  // namespace qb::test
