// Another program that keeps saving config.toml in place, round after round, as the loop
// `t=$(cat f); printf '%s\n' "$t" > f` does: it reads the text through cat, truncates the file
// and writes the same text back. A reader that meets the file between the truncate and the
// write finds it empty. Runs on a thread of its own until stopped or after `maxRounds`.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <string>
#include <thread>

#include "cli/ToolRun.h"

namespace qb::test {

class InPlaceWriter {
public:
    explicit InPlaceWriter(std::string path, std::size_t maxRounds = 100'000)
        : path_(std::move(path)), thread_([this, maxRounds] { run(maxRounds); }) {}
    ~InPlaceWriter() { stop(); }
    InPlaceWriter(const InPlaceWriter&) = delete;
    InPlaceWriter& operator=(const InPlaceWriter&) = delete;

    // Ends the loop after the round under way; the rounds it ran.
    std::size_t stop() {
        stopped_ = true;
        if (thread_.joinable()) thread_.join();
        return rounds_;
    }

private:
    void run(std::size_t maxRounds) {
        while (!stopped_ && rounds_ < maxRounds) {
            const ToolResult read = runTool("/bin/cat", {path_}, ToolOptions{});
            const int fd = ::open(path_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
            if (fd < 0) continue;
            [[maybe_unused]] const ssize_t written = ::write(fd, read.stdout.data(), read.stdout.size());
            ::close(fd);
            ++rounds_;
        }
    }

    std::string path_;
    std::atomic<bool> stopped_{false};
    std::atomic<std::size_t> rounds_{0};
    std::thread thread_;
};

}  // namespace qb::test
