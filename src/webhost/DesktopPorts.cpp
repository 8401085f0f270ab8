// Linux desktop services of the web host; see DesktopPorts.h.
#include "webhost/DesktopPorts.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <QVariantMap>

#include <sys/wait.h>

#include <cstdint>

#include "core/base/UnicodeText.h"
#include "core/navigation/NavigationPolicy.h"
#include "core/url/Url.h"
#include "webhost/OwnVariables.h"
#include "webhost/WatchedProgram.h"

namespace qb::webhost {

namespace {

// Long enough for a desktop under load; the window never waits for it.
constexpr int lookupLimitMs = 10000;

std::string nameOf(const QString& program) { return QFileInfo(program).fileName().toStdString(); }

// What the user reads when the desktop has no program for the address: the kind of link.
std::string noProgramFor(std::string_view url) {
    // The parse result is read unchecked, so callers pass only addresses that have a scheme. For
    // "mailto:" the sentence ends in "open mailto: links."
    const std::string scheme = Url::parse(url)->scheme;
    if (scheme == "http" || scheme == "https") return "Your desktop has no program set to open web links.";
    return "Your desktop has no program set to open " + scheme + ": links.";
}

}  // namespace

XdgUrlOpener::XdgUrlOpener(QString mimeProgram, QString openProgram)
    : mimeProgram_(std::move(mimeProgram)), openProgram_(std::move(openProgram)) {
    // The relay is shared with the threads that watch xdg-open, which can outlive this opener;
    // they reach the main-thread object only through it.
    relay_->mainThread = &mainThread_;
    // A single worker thread is what keeps the offers in order.
    worker_.setMaxThreadCount(1);
}

XdgUrlOpener::~XdgUrlOpener() {
    {
        // Under the lock a watching thread has either posted its failure already or finds null
        // afterwards. The lock is released before the wait below, so no watcher is held up by a
        // slow lookup.
        const std::lock_guard guard(relay_->mutex);
        relay_->mainThread = nullptr;
    }
    // The jobs use this object's members, so they have to end before those are destroyed.
    worker_.waitForDone();
}

// A failure can arrive two ways: a lookup or a start that fails sets `why` here on the worker,
// while a program that starts and later ends badly reports through the relay from `open`.
void XdgUrlOpener::offer(const std::string& url, std::function<void(const std::string& why)> failed) {
    worker_.start([this, url, failed = std::move(failed)] {
        std::string why;
        // Tells an address the policy turned down by itself, which stays silent, from one the
        // desktop was asked about and had no program for.
        bool asked = false;
        const bool handled = NavigationPolicy::shouldOfferToSystem(url, [&](std::string_view address) {
            asked = true;
            return hasHandler(address, why);
        });
        if (handled) open(url, failed, why);
        // Asked, and the desktop named no program: the link did nothing, so the window says why.
        if (!handled && asked && why.empty()) why = noProgramFor(url);
        if (!why.empty() && failed) {
            // The callback is queued to the thread that made the opener, never run on the worker.
            // `mainThread_` still exists here, because the destructor waits for this job.
            QMetaObject::invokeMethod(&mainThread_, [failed, why] { failed(why); }, Qt::QueuedConnection);
        }
    });
}

void XdgUrlOpener::open(const std::string& url, const std::function<void(const std::string& why)>& failed,
                        std::string& why) {
    std::vector<std::string> environment;
    for (const QString& entry : OwnVariables::usersEnvironment().toStringList()) environment.push_back(entry.toStdString());
    const std::string name = nameOf(openProgram_);
    // Captures copies and the shared relay but not `this`, since the program may end long after
    // the opener is gone.
    const auto ended = [relay = relay_, name, url, failed](int waitStatus) {
        if (WIFEXITED(waitStatus) && WEXITSTATUS(waitStatus) == 0) return;
        std::string why;
        if (WIFEXITED(waitStatus) && WEXITSTATUS(waitStatus) == 3) {
            // xdg-open's "no method available": the desktop has no program after all.
            why = noProgramFor(url);
        } else if (WIFEXITED(waitStatus)) {
            why = name + " could not open it (exit status " + std::to_string(WEXITSTATUS(waitStatus)) + ").";
        } else {
            why = name + " could not open it (it was ended by signal " + std::to_string(WTERMSIG(waitStatus)) + ").";
        }
        // Held across the check and the post, so the destructor cannot clear the pointer and
        // destroy the object between them.
        const std::lock_guard guard(relay->mutex);
        if (relay->mainThread != nullptr && failed) {
            QMetaObject::invokeMethod(relay->mainThread, [failed, why] { failed(why); }, Qt::QueuedConnection);
        }
    };
    if (!WatchedProgram::start({openProgram_.toStdString(), url}, environment, ended)) why = name + " could not be started.";
}

// Blocks the worker until the query ends or the limit passes. False with `why` set means the
// lookup itself failed; false with `why` left empty means that the desktop answered with no
// program, and `offer` then words the sentence.
bool XdgUrlOpener::hasHandler(std::string_view url, std::string& why) const {
    const std::string scheme = Url::parse(url)->scheme;  // shouldOfferToSystem asks only with a scheme
    QProcess query;
    query.setProcessEnvironment(OwnVariables::usersEnvironment());
    // For "mailto:someone" the query asks for x-scheme-handler/mailto.
    query.start(mimeProgram_, {"query", "default", QString::fromStdString("x-scheme-handler/" + scheme)});
    if (!query.waitForStarted()) {
        why = nameOf(mimeProgram_) + " could not be started.";
        return false;
    }
    if (!query.waitForFinished(lookupLimitMs)) {
        query.kill();
        // Collects the killed process, so `query` is not destroyed while it still runs.
        query.waitForFinished();
        why = nameOf(mimeProgram_) + " did not answer within " + std::to_string(lookupLimitMs / 1000) + " seconds.";
        return false;
    }
    // The exit code means something only after a normal exit, so a crash is tested first and
    // worded separately.
    if (query.exitStatus() != QProcess::NormalExit || query.exitCode() != 0) {
        why = nameOf(mimeProgram_) + " could not look up the program for " + scheme + " addresses (" +
              (query.exitStatus() == QProcess::NormalExit ? "exit status " + std::to_string(query.exitCode())
                                                          : std::string("it crashed")) +
              ").";
        return false;
    }
    // Success with nothing but a line break printed also counts as no program.
    return !query.readAllStandardOutput().trimmed().isEmpty();
}

FreedesktopNotifier::FreedesktopNotifier(std::string appName, std::string iconPath, QString busAddress)
    : appName_(std::move(appName)), iconPath_(std::move(iconPath)), busAddress_(std::move(busAddress)) {}

FreedesktopNotifier::~FreedesktopNotifier() {
    // Only a connection this object opened by name is closed; the session bus is shared by the
    // whole process.
    if (!connectionName_.isEmpty()) QDBusConnection::disconnectFromBus(connectionName_);
}

QDBusConnection FreedesktopNotifier::bus() {
    if (busAddress_.isEmpty()) return QDBusConnection::sessionBus();
    if (connectionName_.isEmpty()) {
        // The object's address in hexadecimal keeps the name apart from that of any other living
        // notifier. Later calls find the connection by this name instead of opening another.
        connectionName_ = QString("quillbay-notifier-%1").arg(reinterpret_cast<quintptr>(this), 0, 16);
        return QDBusConnection::connectToBus(busAddress_, connectionName_);
    }
    return QDBusConnection(connectionName_);
}

// The first notification starts the capabilities query, those arriving meanwhile only join
// `waiting_`, and once the answer is in they go straight out.
void FreedesktopNotifier::notify(const std::string& title, const std::string& body) {
    if (capabilities_ == Capabilities::known) {
        send(title, body);
        return;
    }
    waiting_.emplace_back(title, body);
    if (capabilities_ == Capabilities::asking) return;
    QDBusConnection connection = bus();
    if (!connection.isConnected()) {
        // The state stays `unknown`, so the next notification tries the bus again, but the ones
        // dropped here are not shown later.
        waiting_.clear();
        return;
    }
    capabilities_ = Capabilities::asking;
    const QDBusMessage ask = QDBusMessage::createMethodCall(
        "org.freedesktop.Notifications", "/org/freedesktop/Notifications", "org.freedesktop.Notifications", "GetCapabilities");
    // As a child of the notifier the watcher goes with it, so the callback cannot run on a
    // destroyed object.
    auto* watcher = new QDBusPendingCallWatcher(connection.asyncCall(ask), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* call) {
        call->deleteLater();
        const QDBusPendingReply<QStringList> reply = *call;
        // Without an answer the body goes escaped: entities shown are better than a page's markup.
        bodyMarkup_ = reply.isError() || reply.value().contains("body-markup");
        // An error reply ends here too, so the server is asked once and not again. The list is
        // emptied as it is taken over, and its entries leave in the order they came.
        capabilities_ = Capabilities::known;
        for (const auto& [title, body] : std::exchange(waiting_, {})) send(title, body);
    });
}

void FreedesktopNotifier::send(const std::string& title, const std::string& body) {
    QDBusConnection connection = bus();
    if (!connection.isConnected()) return;
    const QString text = QString::fromStdString(body);
    QDBusMessage call = QDBusMessage::createMethodCall("org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                                                       "org.freedesktop.Notifications", "Notify");
    // Order and types must match the protocol's signature, hence the unsigned 0, which replaces no
    // earlier notification, and the signed -1, which leaves the display time to the server.
    call << QString::fromStdString(appName_) << 0u << QString::fromStdString(iconPath_) << QString::fromStdString(title)
         << (bodyMarkup_ ? text.toHtmlEscaped() : text) << QStringList() << QVariantMap() << static_cast<int>(-1);
    // Does not wait for a reply, so a slow notification server cannot stall the caller.
    connection.call(call, QDBus::NoBlock);
}

LauncherBadge::LauncherBadge(std::string desktopFileName) : desktopFileName_(std::move(desktopFileName)) {}

// Sends only changes: none, 3, 3, none gives two signals, one showing 3 and one hiding it.
void LauncherBadge::setCount(std::optional<std::int64_t> count) {
    // No count is where every launcher entry starts: nothing to send, and no bus to reach.
    if (sent_ ? last_ == count : !count) return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return;
    // Recorded only once the bus is connected, so a count that found no bus is not taken as sent
    // and the same value can be tried again.
    sent_ = true;
    last_ = count;
    QDBusMessage signal =
        QDBusMessage::createSignal("/app/quillbay/webhost/launcherentry", "com.canonical.Unity.LauncherEntry", "Update");
    QVariantMap properties;
    // A count of 0 is still shown; only a missing count turns "count-visible" off, and the 0 sent
    // with it is a filler.
    properties.insert("count", QVariant::fromValue(static_cast<qint64>(count.value_or(0))));
    properties.insert("count-visible", count.has_value());
    signal << QString::fromStdString("application://" + desktopFileName_) << properties;
    bus.send(signal);
}

}  // namespace qb::webhost
