// The app's edits of config.toml in the order they were asked for, each run on the main thread
// while the app holds the file's write lock. The main thread never waits for the lock: while
// another program holds it, a worker tries for it again and again, paced on timers
// (ConfigLockAttempt), and the edits run once it is ours. An edit whose caller waits for it
// (a command over the socket) has a deadline: not run by then, it is refused, and never runs
// later.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ports/Clock.h"
#include "platform/ports/MainLoop.h"
#include "platform/ports/WorkerPool.h"

namespace qb {

class ConfigWriteQueue {
public:
    using Edit = std::function<void()>;
    using Refusal = std::function<void(const std::string& message)>;

    // The ports must outlive the queue.
    ConfigWriteQueue(port::MainLoop& mainLoop, port::WorkerPool& workers, port::Clock& clock, std::string configPath);
    // Edits still waiting are dropped: neither run nor refused.
    ~ConfigWriteQueue();

    ConfigWriteQueue(const ConfigWriteQueue&) = delete;
    ConfigWriteQueue& operator=(const ConfigWriteQueue&) = delete;

    // Main thread. Runs `edit` with the lock held, after every edit queued before it: inside
    // this call when none waits and the lock is free, or when an edit running now holds it (an
    // edit within an edit); else on a later turn of the main loop, once a worker has the lock.
    // `refused` runs instead, on the main thread, with the sentence:
    //  - "Could not write <path> because another program kept it locked." when its holder kept
    //    it by ConfigWriteLock's rule (counted from when the workers began to wait; every edit
    //    waiting then is refused), or when `deadline` (the clock's seconds) came first;
    //  - "Could not write <path>." when the lock file cannot be made or locked.
    void run(Edit edit, Refusal refused, std::optional<double> deadline = std::nullopt);

    // Whether an edit runs now, with the lock held.
    bool holding() const;
    // How many edits wait for the lock.
    std::size_t waiting() const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace qb
