// The web host's main-thread work for a notification message a page posts straight to the
// bridge: an ordinary one, and one of 40 MiB (which the host must drop without converting or
// parsing it whole).
#include <benchmark/benchmark.h>

#include <QString>
#include <QUrl>

#include <string>

#include "webhost/HostSetup.h"
#include "webhost/NotificationBridge.h"

namespace {

struct CountingNotifier : qb::webhost::Notifier {
    int shown = 0;
    void notify(const std::string&, const std::string&) override { ++shown; }
};

void BM_Deliver(benchmark::State& state) {
    CountingNotifier notifier;
    qb::webhost::HostSetup setup{{}, qb::UserFolders("/nonexistent"), {}};
    setup.identity.homeURL = "https://mail.example.com/";
    setup.ports.notifier = &notifier;
    const QString message = QString::fromStdString(R"({"title": "Inbox", "body": ")" +
                                                   std::string(static_cast<std::size_t>(state.range(0)), 'x') + R"("})");
    const QUrl origin("https://mail.example.com");
    qb::webhost::NotificationBridge bridge(setup);
    for (auto _ : state) bridge.deliver(nullptr, origin, message);
    state.counters["shown"] = notifier.shown > 0 ? 1 : 0;
}
BENCHMARK(BM_Deliver)->Arg(100)->Arg(40 << 20)->Unit(benchmark::kMillisecond);

}  // namespace
