// A main loop that runs a hook after every task it runs: the X11 backend needs its requests
// flushed and the events that replies pulled into the client's queue handed out, and a
// socket notifier alone never sees those events (they are no longer in the socket).
#pragma once

#include <functional>
#include <memory>

#include "platform/ports/MainLoop.h"

namespace qb::linux_desktop {

class PumpedMainLoop : public port::MainLoop {
public:
    // `inner` must outlive this loop. `afterTask` runs on the main thread after each task
    // (also after an inline postAndWait); it must not throw.
    PumpedMainLoop(port::MainLoop& inner, std::function<void()> afterTask)
        : inner_(inner), afterTask_(std::make_shared<std::function<void()>>(std::move(afterTask))) {}

    bool isMainThread() const override { return inner_.isMainThread(); }
    void post(port::Task task) override;
    std::shared_ptr<port::Cancellable> postAfter(double seconds, port::Task task) override;
    void postAndWait(port::Task task) override;
    std::shared_ptr<port::TimerHandle> schedule(double interval, bool repeats, port::Task task) override;

private:
    port::Task wrap(port::Task task) const;

    port::MainLoop& inner_;
    std::shared_ptr<std::function<void()>> afterTask_;
};

}  // namespace qb::linux_desktop
