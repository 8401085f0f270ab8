// Every entry point wraps the task, so timers and delayed posts are covered as well as posts.
#include "platform/linux/PumpedMainLoop.h"

namespace qb::linux_desktop {

port::Task PumpedMainLoop::wrap(port::Task task) const {
    return [task = std::move(task), after = afterTask_] {
        task();
        (*after)();
    };
}

void PumpedMainLoop::post(port::Task task) { inner_.post(wrap(std::move(task))); }

std::shared_ptr<port::Cancellable> PumpedMainLoop::postAfter(double seconds, port::Task task) {
    return inner_.postAfter(seconds, wrap(std::move(task)));
}

void PumpedMainLoop::postAndWait(port::Task task) { inner_.postAndWait(wrap(std::move(task))); }

std::shared_ptr<port::TimerHandle> PumpedMainLoop::schedule(double interval, bool repeats, port::Task task) {
    return inner_.schedule(interval, repeats, wrap(std::move(task)));
}

}  // namespace qb::linux_desktop
