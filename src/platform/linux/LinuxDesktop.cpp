// Construction order is the order of dependence: the main loop first (workers and display
// links time things on it), the X11 desktop before the workers (worker tasks write windows),
// and destruction runs backwards, so the workers drain before the X connection closes.
#include "platform/linux/LinuxDesktop.h"

#include <QAbstractEventDispatcher>
#include <QObject>

#include <cstdlib>

#include "platform/x11/X11Window.h"

namespace qb::linux_desktop {

LinuxDesktop::LinuxDesktop(const char* displayName, port::LogPort* log) : log_(log) {
    if (!log_) {
        const bool traces = qt::StderrLog::debugAsked(std::getenv(qt::StderrLog::debugVariable));
        ownLog_ = std::make_unique<qt::StderrLog>(2, traces);
        log_ = ownLog_.get();
    }
    qtLoop_ = std::make_unique<qt::QtMainLoop>();
    mainLoop_ = std::make_unique<PumpedMainLoop>(*qtLoop_, [this] { pump(); });
    x11_ = std::make_unique<x11::X11Desktop>(displayName, *log_);
    programs_ = std::make_unique<LinuxPrograms>(x11_->apps(), &x11_->connection());
    qtWorkers_ = std::make_unique<qt::QtWorkerPool>(*mainLoop_);
    workers_ = std::make_unique<PumpedWorkerPool>(*qtWorkers_, [this] { requestPump(); });
    displayLinks_ = std::make_unique<qt::QtDisplayLinks>(x11_->screens(), clock_, *mainLoop_);
    fileWatch_ = std::make_unique<qt::QtFileWatch>(*mainLoop_);
    notices_ = std::make_unique<qt::DesktopNotices>("Quillbay", "app.quillbay.mac", *log_);
    keybindingSettings_ = std::make_unique<DesktopKeybindingSettings>(
        [this] { return x11::X11Windows::windowManagerName(x11_->connection()); });

    mainWatch_ = std::make_unique<qt::QtFdWatch>(x11_->connection().fileDescriptor(), [this] { pump(); });
    x11_->setSourcesChanged([this] { watchTaps(); });
    watchTaps();

    context_ = std::make_unique<QObject>();
    if (auto* dispatcher = QAbstractEventDispatcher::instance()) {
        QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, context_.get(), [this] { pump(); });
    }
}

LinuxDesktop::~LinuxDesktop() {
    context_.reset();
    x11_->setSourcesChanged({});
    tapWatches_.clear();
    retiredWatches_.clear();
    mainWatch_.reset();
    fileWatch_.reset();
    displayLinks_.reset();
    workers_.reset();
    qtWorkers_.reset();
    programs_.reset();
    x11_.reset();
    mainLoop_.reset();
    qtLoop_.reset();
}

port::Ports LinuxDesktop::ports() {
    return port::Ports{clock_,           *mainLoop_,         *workers_,     *displayLinks_,
                       x11_->accessibility(), x11_->windowServer(), x11_->screens(), x11_->workspace(),
                       x11_->hotKeys(),  x11_->keyTap(),     *log_,
                       ownOverlays_ ? *ownOverlays_ : static_cast<port::OverlaySurfaceFactory&>(overlays_), *fileWatch_,
                       ownPanels_ ? *ownPanels_ : static_cast<port::PanelHostPort&>(headlessPanels_), *programs_,
                       fetcher_,         *notices_,          x11_->apps(), *keybindingSettings_};
}

int LinuxDesktop::pump() {
    if (!x11_) return 0;
    x11_->connection().flush();
    if (pumping_) return 0;
    pumping_ = true;
    const int handled = x11_->dispatchPending();
    // Listeners (hot-key handlers, taps) may have made requests of their own.
    x11_->connection().flush();
    pumping_ = false;
    return handled;
}

void LinuxDesktop::requestPump() {
    if (pumpRequested_.exchange(true)) return;
    qtLoop_->post([this] {
        pumpRequested_.store(false);
        pump();
    });
}

void LinuxDesktop::watchTaps() {
    // Descriptor numbers are reused as soon as a tap's connection closes, so every change
    // retires all tap watches and makes fresh ones rather than matching numbers.
    for (auto& watch : tapWatches_) {
        watch->setEnabled(false);
        retiredWatches_.push_back(std::move(watch));
    }
    tapWatches_.clear();
    for (int fd : x11_->keyTap().fileDescriptors()) {
        tapWatches_.push_back(std::make_unique<qt::QtFdWatch>(fd, [this] { pump(); }));
    }
    if (!retiredWatches_.empty()) {
        qtLoop_->post([this] { retiredWatches_.clear(); });
    }
}

}  // namespace qb::linux_desktop
