// A QSocketNotifier with a plain callback, so callers need no QObject of their own.
#include "platform/qt/QtFdWatch.h"

#include <QObject>
#include <QSocketNotifier>

namespace qb::qt {

QtFdWatch::QtFdWatch(int fd, std::function<void()> onReadable)
    : fd_(fd), notifier_(std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read)) {
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(),
                     [onReadable = std::move(onReadable)] {
                         if (onReadable) onReadable();
                     });
}

QtFdWatch::~QtFdWatch() = default;

void QtFdWatch::setEnabled(bool enabled) {
    notifier_->setEnabled(enabled);
}

bool QtFdWatch::isEnabled() const {
    return notifier_->isEnabled();
}

}  // namespace qb::qt
