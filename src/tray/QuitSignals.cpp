// The classic self-pipe: the handler only writes one byte; the notifier does the rest.
#include "tray/QuitSignals.h"

#include <fcntl.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <csignal>

namespace qb::tray {

namespace {
// Global because a signal handler is handed no context; -1 until the pipe exists, which then stays
// open for a later instance to use.
int pipeEnds[2] = {-1, -1};

void onSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(pipeEnds[1], &byte, 1);
}
}  // namespace

QuitSignals::QuitSignals(std::function<void()> quit) {
    // Non-blocking at both ends: a full pipe cannot stall the handler, and the drain loop ends
    // once the pipe is empty. If pipe2 fails, the signals keep their present actions.
    if (pipeEnds[0] < 0 && ::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0) return;
    notifier_ = std::make_unique<QSocketNotifier>(pipeEnds[0], QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(), [quit = std::move(quit)] {
        char buffer[16];
        while (::read(pipeEnds[0], buffer, sizeof buffer) > 0) {
        }
        // Signals that pile up before this runs are drained together and quit once.
        quit();
    });
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(signal, &action, nullptr);
}

QuitSignals::~QuitSignals() {
    // The default actions return first, so no signal reaches the handler after its notifier is
    // gone.
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(signal, &action, nullptr);
    notifier_.reset();
}

}  // namespace qb::tray
