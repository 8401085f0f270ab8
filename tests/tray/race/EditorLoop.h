// Another program that keeps changing config.toml round after round, each round as `round`
// does it (an editor saving by renaming, a shell appending a line), on a thread of its own
// until stopped or after `maxRounds`.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <thread>

namespace qb::test {

class EditorLoop {
public:
    EditorLoop(std::function<void(std::size_t round)> round, std::size_t maxRounds)
        : round_(std::move(round)), thread_([this, maxRounds] { run(maxRounds); }) {}
    ~EditorLoop() { stop(); }
    EditorLoop(const EditorLoop&) = delete;
    EditorLoop& operator=(const EditorLoop&) = delete;

    // Ends the loop after the round under way; the rounds it ran.
    std::size_t stop() {
        stopped_ = true;
        if (thread_.joinable()) thread_.join();
        return rounds_;
    }
    bool done() const { return finished_; }

private:
    void run(std::size_t maxRounds) {
        while (!stopped_ && rounds_ < maxRounds) {
            round_(rounds_);
            ++rounds_;
        }
        finished_ = true;
    }

    std::function<void(std::size_t)> round_;
    std::atomic<bool> stopped_{false};
    std::atomic<bool> finished_{false};
    std::atomic<std::size_t> rounds_{0};
    std::thread thread_;
};

}  // namespace qb::test
