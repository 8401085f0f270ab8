// Tasks ride on queued meta-calls to a context object on the main thread; delayed tasks and
// timers are QTimers parented to it, so destroying the loop drops everything still pending.
// A handle's state is one atomic, so cancel/invalidate are safe from any thread; only the
// main thread touches the QTimer itself — elsewhere the timer notices the stop at its next
// fire and removes itself.
#include "platform/qt/QtMainLoop.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <climits>
#include <cmath>
#include <stdexcept>

namespace qb::qt {

namespace {

// Repeating timers at least this slow (ms) may fire up to 5 % early or late.
constexpr int coarseFrom = 1000;

// Rounds up so a delayed task never runs before its time.
int delayMilliseconds(double seconds) {
    if (!(seconds > 0)) return 0;  // negative and NaN count as 0
    double ms = std::ceil(seconds * 1000.0 - 1e-6);
    if (ms >= static_cast<double>(INT_MAX)) return INT_MAX;
    return static_cast<int>(ms);
}

// Rounds to nearest so a 60 Hz timer stays near 60 Hz; a 0 ms repeating QTimer would spin.
int intervalMilliseconds(double seconds) {
    if (!(seconds > 0)) return 1;
    double ms = std::round(seconds * 1000.0);
    if (ms >= static_cast<double>(INT_MAX)) return INT_MAX;
    return ms < 1 ? 1 : static_cast<int>(ms);
}

}  // namespace

struct QtMainLoop::Scheduled final : port::Cancellable, port::TimerHandle {
    enum State : int { pending, ran, stopped };

    explicit Scheduled(std::thread::id main) : mainId(main) {}

    void cancel() override { stop(); }
    bool isCancelled() const override { return state.load() == stopped; }
    void invalidate() override { stop(); }
    bool isValid() const override { return state.load() == pending; }

    // The run of a one-shot item: false when it was stopped first.
    bool claim() {
        int expected = pending;
        return state.compare_exchange_strong(expected, ran);
    }

    void stop() {
        int expected = pending;
        if (!state.compare_exchange_strong(expected, stopped)) return;
        if (std::this_thread::get_id() != mainId) return;
        // deleteLater: stop() may run inside the timer's own slot.
        if (timer) {
            timer->stop();
            timer->deleteLater();
        }
    }

    std::atomic<int> state{pending};
    const std::thread::id mainId;
    QPointer<QTimer> timer;  // main thread only; null once the loop is gone
};

QtMainLoop::QtMainLoop() {
    auto* app = QCoreApplication::instance();
    if (!app) throw std::logic_error("QtMainLoop needs a QCoreApplication");
    if (QThread::currentThread() != app->thread()) {
        throw std::logic_error("QtMainLoop must be created on the application's thread");
    }
    mainId_ = std::this_thread::get_id();
    context_ = std::make_unique<QObject>();
}

QtMainLoop::~QtMainLoop() = default;

bool QtMainLoop::isMainThread() const {
    return std::this_thread::get_id() == mainId_;
}

void QtMainLoop::post(port::Task task) {
    QMetaObject::invokeMethod(context_.get(), [task = std::move(task)] { task(); }, Qt::QueuedConnection);
}

std::shared_ptr<port::Cancellable> QtMainLoop::postAfter(double seconds, port::Task task) {
    auto item = std::make_shared<Scheduled>(mainId_);
    int ms = delayMilliseconds(seconds);
    if (ms == 0) {
        post([item, task = std::move(task)] {
            if (item->claim()) task();
        });
        return item;
    }
    armFromAnyThread(item, ms, false, std::move(task));
    return item;
}

void QtMainLoop::postAndWait(port::Task task) {
    if (isMainThread()) {
        task();
        return;
    }
    QMetaObject::invokeMethod(context_.get(), [&task] { task(); }, Qt::BlockingQueuedConnection);
}

std::shared_ptr<port::TimerHandle> QtMainLoop::schedule(double interval, bool repeats, port::Task task) {
    auto item = std::make_shared<Scheduled>(mainId_);
    armFromAnyThread(item, intervalMilliseconds(interval), repeats, std::move(task));
    return item;
}

void QtMainLoop::armFromAnyThread(std::shared_ptr<Scheduled> item, int milliseconds, bool repeats,
                                  port::Task task) {
    if (isMainThread()) {
        arm(item, milliseconds, repeats, std::move(task));
        return;
    }
    // A QTimer must be started on its own thread; the wait for the hop is part of the delay.
    post([this, item = std::move(item), milliseconds, repeats, task = std::move(task)]() mutable {
        arm(item, milliseconds, repeats, std::move(task));
    });
}

void QtMainLoop::arm(const std::shared_ptr<Scheduled>& item, int milliseconds, bool repeats, port::Task task) {
    if (item->state.load() != Scheduled::pending) return;  // stopped before it was armed
    auto* timer = new QTimer(context_.get());
    // A slow repeating timer (the window census) keeps no appointment to the millisecond: a
    // coarse one lets the loop wake for it together with the others due about then.
    timer->setTimerType(repeats && milliseconds >= coarseFrom ? Qt::CoarseTimer : Qt::PreciseTimer);
    timer->setSingleShot(!repeats);
    timer->setInterval(milliseconds);
    QObject::connect(timer, &QTimer::timeout, timer, [item, timer, repeats, task = std::move(task)] {
        if (!repeats) {
            timer->deleteLater();
            if (item->claim()) task();
            return;
        }
        if (item->state.load() != Scheduled::pending) {  // invalidated from another thread
            timer->stop();
            timer->deleteLater();
            return;
        }
        task();
    });
    item->timer = timer;
    timer->start();
}

}  // namespace qb::qt
