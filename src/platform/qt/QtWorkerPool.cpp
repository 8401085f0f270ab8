// Worker pool on a private QThreadPool. concurrentPerform shares one index counter between
// the caller and helper tasks and waits for finished indices, not for helpers: a helper that
// starts late (all workers busy) finds nothing left and returns, so a call from a worker
// never waits on a worker that cannot start.
#include "platform/qt/QtWorkerPool.h"

#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>

namespace qb::qt {

struct QtWorkerPool::Gate {
    std::mutex mutex;
    QThreadPool* pool = nullptr;  // null once the pool is being destroyed

    void start(port::Task task) {
        std::lock_guard lock(mutex);
        if (pool) pool->start(std::move(task));
    }
};

struct QtWorkerPool::Batch {
    Batch(std::size_t count, const std::function<void(std::size_t)>& fn) : n(count), body(&fn) {}

    // Only dereferences `body` for a claimed index below n; the caller stays until all of
    // those finished, so late helpers never touch a dead body.
    void work() {
        for (;;) {
            std::size_t index = next.fetch_add(1);
            if (index >= n) return;
            try {
                (*body)(index);
            } catch (...) {
                std::lock_guard lock(mutex);
                if (!error) error = std::current_exception();
            }
            if (done.fetch_add(1) + 1 == n) {
                std::lock_guard lock(mutex);
                finished.notify_all();
            }
        }
    }

    void wait() {
        std::unique_lock lock(mutex);
        finished.wait(lock, [this] { return done.load() == n; });
    }

    const std::size_t n;
    const std::function<void(std::size_t)>* body;
    std::atomic<std::size_t> next{0};
    std::atomic<std::size_t> done{0};
    std::mutex mutex;
    std::condition_variable finished;
    std::exception_ptr error;
};

QtWorkerPool::QtWorkerPool(port::MainLoop& mainLoop, int threads)
    : mainLoop_(mainLoop), pool_(std::make_unique<QThreadPool>()), gate_(std::make_shared<Gate>()) {
    if (threads <= 0) threads = std::max(2, QThread::idealThreadCount());
    pool_->setMaxThreadCount(threads);
    gate_->pool = pool_.get();
}

QtWorkerPool::~QtWorkerPool() {
    {
        std::lock_guard lock(gate_->mutex);
        gate_->pool = nullptr;
    }
    pool_->waitForDone();
}

int QtWorkerPool::threadCount() const {
    return pool_->maxThreadCount();
}

void QtWorkerPool::post(port::Task task) {
    pool_->start(std::move(task));
}

void QtWorkerPool::postAfter(double seconds, port::Task task) {
    if (!(seconds > 0)) {
        post(std::move(task));
        return;
    }
    mainLoop_.postAfter(seconds, [gate = gate_, task = std::move(task)] { gate->start(task); });
}

void QtWorkerPool::concurrentPerform(std::size_t n, const std::function<void(std::size_t)>& body) {
    if (n == 0) return;
    if (n == 1) {
        body(0);
        return;
    }
    auto batch = std::make_shared<Batch>(n, body);
    std::size_t helpers = std::min(n - 1, static_cast<std::size_t>(pool_->maxThreadCount()));
    for (std::size_t i = 0; i < helpers; ++i) {
        pool_->start([batch] { batch->work(); });
    }
    batch->work();
    batch->wait();
    if (batch->error) std::rethrow_exception(batch->error);
}

}  // namespace qb::qt
