// The item's object on the bus, and its registration with the watcher: every call to the watcher
// is asynchronous with a time limit, so a watcher that hangs never holds the main thread.
#include "tray/StatusNotifierItem.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QTimer>
#include <QtEndian>

#include <mutex>

// One picture of the icon: width, height and ARGB32 pixels in network byte order, (iiay).
struct QbIconPixmap {
    int width = 0;
    int height = 0;
    // A QByteArray is marshalled as "ay"; a list of integers would give the picture another
    // signature.
    QByteArray argb;
};
// The tool tip: an icon name, pictures, a title and a text, (sa(iiay)ss).
struct QbToolTip {
    QString iconName;
    QList<QbIconPixmap> pictures;
    // The item's one tool tip string travels here; the other fields are sent empty.
    QString title;
    QString text;
};
// Lets QVariant hold the type, which the property map relies on. The macro has to stand outside
// any namespace and before the first fromValue of the type.
Q_DECLARE_METATYPE(QbIconPixmap)
Q_DECLARE_METATYPE(QbToolTip)

QDBusArgument& operator<<(QDBusArgument& out, const QbIconPixmap& picture) {
    // The structure brackets make one (iiay) value; without them the three fields would be written
    // as separate values. The order of the fields is the wire format.
    out.beginStructure();
    out << picture.width << picture.height << picture.argb;
    out.endStructure();
    return out;
}

// The item only sends pictures, but qDBusRegisterMetaType needs both directions. The fields are
// read in the order they are written.
const QDBusArgument& operator>>(const QDBusArgument& in, QbIconPixmap& picture) {
    in.beginStructure();
    in >> picture.width >> picture.height >> picture.argb;
    in.endStructure();
    return in;
}

QDBusArgument& operator<<(QDBusArgument& out, const QbToolTip& tip) {
    out.beginStructure();
    // The list in the middle becomes a(iiay) through the picture's own operator, so an empty list
    // still carries its element type.
    out << tip.iconName << tip.pictures << tip.title << tip.text;
    out.endStructure();
    return out;
}

const QDBusArgument& operator>>(const QDBusArgument& in, QbToolTip& tip) {
    in.beginStructure();
    in >> tip.iconName >> tip.pictures >> tip.title >> tip.text;
    in.endStructure();
    return in;
}

namespace qb::tray {

namespace {

constexpr const char* itemInterface = "org.kde.StatusNotifierItem";
constexpr const char* itemPath = "/StatusNotifierItem";
// Serves as both the bus name and the interface name of the watcher in the calls below.
constexpr const char* watcherService = "org.kde.StatusNotifierWatcher";
constexpr const char* watcherPath = "/StatusNotifierWatcher";
// How long the watcher may take to answer a call. Until it answers the app shows no icon in an
// XEmbed tray either, so not long.
constexpr int watcherPatience = 5000;

// QtDBus can marshal these types inside a QVariant only after registration. The list is registered
// by itself because the pixmap properties are a(iiay), not a single picture. Later items pass
// through call_once without repeating the work.
void registerTypes() {
    static std::once_flag once;
    std::call_once(once, [] {
        qDBusRegisterMetaType<QbIconPixmap>();
        qDBusRegisterMetaType<QList<QbIconPixmap>>();
        qDBusRegisterMetaType<QbToolTip>();
    });
}

}  // namespace

// The object hosts talk to, and the small state machine behind hosted() and known(). A virtual
// object receives raw messages, so introspect() and handleMessage() must be kept in step by hand.
// Each question to the watcher carries the current generation_; its answer ends in settle() only
// if no newer round has begun meanwhile.
class StatusNotifierItem::Served : public QDBusVirtualObject {
public:
    // Takes the bus name, subscribes to changes and then asks for the present state, in that
    // order. The hostedChanged event does not run from inside the constructor: answers from the
    // watcher arrive later, through the event loop.
    Served(QDBusConnection bus, QString menuPath, Events events)
        : bus_(std::move(bus)), menuPath_(std::move(menuPath)), events_(std::move(events)) {
        registerTypes();
        // The name a first icon of Qt's own would take, which keeps one from ever showing
        // beside this item.
        service_ = QStringLiteral("org.kde.StatusNotifierItem-%1-1").arg(QCoreApplication::applicationPid());
        // The object goes up before the name, so whoever sees the name appear can already read the
        // properties. The && chain stops at the first failure.
        served_ = bus_.isConnected() && bus_.registerVirtualObject(QString::fromLatin1(itemPath), this) &&
                  bus_.registerService(service_);
        // Without the object or the name there is nothing to register, so the answer is settled at
        // once as not hosted, and no subscription is made.
        if (!served_) {
            known_ = true;
            return;
        }
        // Subscribed before the check below whether the watcher is running, so a watcher that
        // starts between the two is not missed.
        auto* watcher =
            new QDBusServiceWatcher(QString::fromLatin1(watcherService), bus_, QDBusServiceWatcher::WatchForOwnerChange, this);
        QObject::connect(watcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
                         [this](const QString&, const QString&, const QString& owner) {
                             // The watcher left the bus. The new generation discards answers still
                             // under way, which would otherwise describe the watcher that is gone.
                             if (owner.isEmpty()) {
                                 ++generation_;
                                 settle(false);
                             } else {
                                 // A watcher that has just started, or has taken over the name,
                                 // does not know this item yet, so registration begins afresh.
                                 registerWithWatcher();
                             }
                         });
        // A host registers with the watcher after the item did (KDE's shell starts after the
        // watcher's daemon), or goes while the watcher stays: the watcher's signals say so.
        // They start a timer whose run asks the watcher again.
        hostChanged_ = new QTimer(this);
        // Single shot with a zero interval: signals handled before the timer fires restart it and
        // lead to one question instead of several.
        hostChanged_->setSingleShot(true);
        hostChanged_->setInterval(0);
        // A new round, so an older answer cannot overwrite the newer one. If a registration is
        // still unanswered, its reply is passed over and this question supplies the result.
        QObject::connect(hostChanged_, &QTimer::timeout, this, [this] { askForHost(++generation_); });
        for (const char* signal : {"StatusNotifierHostRegistered", "StatusNotifierHostUnregistered"}) {
            // The slot start() takes no arguments, so whatever a signal carries is dropped. The
            // signal only prompts a new question; the watcher's property decides.
            bus_.connect(QString::fromLatin1(watcherService), QString::fromLatin1(watcherPath),
                         QString::fromLatin1(watcherService), QString::fromLatin1(signal), hostChanged_, SLOT(start()));
        }
        // A watcher that was already running causes no owner change, so it has to be looked for
        // here.
        if (bus_.interface() && bus_.interface()->isServiceRegistered(QString::fromLatin1(watcherService))) {
            registerWithWatcher();
        } else {
            // No watcher means no host for now. It is set directly instead of through settle(),
            // which would run the event while the item is still being built.
            known_ = true;
        }
    }

    ~Served() override {
        if (!served_) return;
        // The name goes before the object, so the name never stands on the bus without an object
        // behind it.
        bus_.unregisterService(service_);
        bus_.unregisterObject(QString::fromLatin1(itemPath));
    }

    bool hosted() const { return hosted_; }
    bool known() const { return known_; }
    const QString& service() const { return service_; }

    // Replaces all pictures, keeping the order of the sizes given, and announces the change even
    // when the pixels are the same. The signal carries no pixels: a host reads IconPixmap again to
    // get them.
    void setIcon(const std::vector<QImage>& sizes) {
        pictures_.clear();
        for (const QImage& size : sizes) {
            // Brings any input format to one 32-bit word per pixel with alpha that is not
            // premultiplied, which the word copy below depends on.
            const QImage image = size.convertToFormat(QImage::Format_ARGB32);
            QbIconPixmap picture{image.width(), image.height(), {}};
            // Four bytes a pixel with no row padding: a 22 by 22 image takes 22 * 22 * 4 = 1936
            // bytes. The cast widens the product before it is multiplied out.
            picture.argb.resize(static_cast<qsizetype>(image.width()) * image.height() * 4);
            auto* out = reinterpret_cast<quint32*>(picture.argb.data());
            for (int y = 0; y < image.height(); ++y) {
                // Read row by row through constScanLine, which also avoids detaching the image's
                // data.
                const auto* row = reinterpret_cast<const quint32*>(image.constScanLine(y));
                // ARGB32 is a native word, so on a little-endian machine its bytes lie as B, G, R,
                // A. The swap puts alpha first: 0xFF102030 goes out as FF 10 20 30.
                for (int x = 0; x < image.width(); ++x) *out++ = qToBigEndian(row[x]);
            }
            pictures_.push_back(std::move(picture));
        }
        announce("NewIcon");
    }

    void setToolTip(const QString& text) {
        // An unchanged text sends no signal, so callers may set it repeatedly without making hosts
        // read it again.
        if (text == toolTip_) return;
        toolTip_ = text;
        announce("NewToolTip");
    }

    // QtDBus adds the surrounding node itself. The types declared here have to match the values
    // properties() builds, since nothing checks one against the other.
    QString introspect(const QString&) const override {
        return QStringLiteral(
            "<interface name=\"org.kde.StatusNotifierItem\">"
            "<property name=\"Category\" type=\"s\" access=\"read\"/>"
            "<property name=\"Id\" type=\"s\" access=\"read\"/>"
            "<property name=\"Title\" type=\"s\" access=\"read\"/>"
            "<property name=\"Status\" type=\"s\" access=\"read\"/>"
            "<property name=\"WindowId\" type=\"i\" access=\"read\"/>"
            "<property name=\"IconThemePath\" type=\"s\" access=\"read\"/>"
            "<property name=\"Menu\" type=\"o\" access=\"read\"/>"
            "<property name=\"ItemIsMenu\" type=\"b\" access=\"read\"/>"
            "<property name=\"IconName\" type=\"s\" access=\"read\"/>"
            "<property name=\"IconPixmap\" type=\"a(iiay)\" access=\"read\"/>"
            "<property name=\"OverlayIconName\" type=\"s\" access=\"read\"/>"
            "<property name=\"OverlayIconPixmap\" type=\"a(iiay)\" access=\"read\"/>"
            "<property name=\"AttentionIconName\" type=\"s\" access=\"read\"/>"
            "<property name=\"AttentionIconPixmap\" type=\"a(iiay)\" access=\"read\"/>"
            "<property name=\"AttentionMovieName\" type=\"s\" access=\"read\"/>"
            "<property name=\"ToolTip\" type=\"(sa(iiay)ss)\" access=\"read\"/>"
            "<method name=\"ContextMenu\"><arg name=\"x\" type=\"i\" direction=\"in\"/>"
            "<arg name=\"y\" type=\"i\" direction=\"in\"/></method>"
            "<method name=\"Activate\"><arg name=\"x\" type=\"i\" direction=\"in\"/>"
            "<arg name=\"y\" type=\"i\" direction=\"in\"/></method>"
            "<method name=\"SecondaryActivate\"><arg name=\"x\" type=\"i\" direction=\"in\"/>"
            "<arg name=\"y\" type=\"i\" direction=\"in\"/></method>"
            "<method name=\"Scroll\"><arg name=\"delta\" type=\"i\" direction=\"in\"/>"
            "<arg name=\"orientation\" type=\"s\" direction=\"in\"/></method>"
            "<signal name=\"NewTitle\"/><signal name=\"NewIcon\"/><signal name=\"NewAttentionIcon\"/>"
            "<signal name=\"NewOverlayIcon\"/><signal name=\"NewToolTip\"/>"
            "<signal name=\"NewStatus\"><arg name=\"status\" type=\"s\"/></signal>"
            "</interface>");
    }

    // Returning true means a reply has been sent from here; false leaves QtDBus to answer with an
    // error. Methods are matched by member name and argument count, not by interface.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        const QString member = message.member();
        const QList<QVariant> args = message.arguments();
        if (message.interface() == QLatin1String("org.freedesktop.DBus.Properties")) {
            // Built afresh for each request, so a reply carries the current pictures and tool tip.
            const QVariantMap all = properties();
            if (member == QLatin1String("GetAll")) {
                connection.send(message.createReply(QVariant::fromValue(all)));
                return true;
            }
            if (member == QLatin1String("Get") && args.size() == 2 && all.contains(args[1].toString())) {
                // Get returns a value of type "v", hence the QDBusVariant around it; without it
                // the bare type would be sent. args[0] is the interface name, args[1] the
                // property.
                connection.send(message.createReply(QVariant::fromValue(QDBusVariant(all.value(args[1].toString())))));
                return true;
            }
            // Also the answer to Set, as the properties are read-only.
            connection.send(message.createErrorReply(QDBusError::InvalidArgs, QStringLiteral("No such property")));
            return true;
        }
        // Both clicks lead to the same event, with the position the host passed on.
        if ((member == QLatin1String("Activate") || member == QLatin1String("ContextMenu")) && args.size() == 2) {
            connection.send(message.createReply());
            const int x = args[0].toInt(), y = args[1].toInt();
            // Once the host has its answer: the menu opened takes the pointer.
            QMetaObject::invokeMethod(
                this,
                [this, x, y] {
                    // Queued on this object, so the call is dropped if the item is destroyed
                    // before the event loop reaches it.
                    if (events_.activated) events_.activated(x, y);
                },
                Qt::QueuedConnection);
            return true;
        }
        if (member == QLatin1String("SecondaryActivate") || member == QLatin1String("Scroll") ||
            member == QLatin1String("ProvideXdgActivationToken")) {
            // Accepted with an empty reply and no action, so the host gets neither an error nor a
            // timeout.
            connection.send(message.createReply());
            return true;
        }
        return false;
    }

private:
    // The variant types matter as much as the values: Menu must be an object path rather than a
    // string, and the empty pixmap lists keep their element type so that they still marshal as
    // a(iiay).
    QVariantMap properties() const {
        return {
            {QStringLiteral("Category"), QStringLiteral("ApplicationStatus")},
            {QStringLiteral("Id"), QStringLiteral("quillbay")},
            {QStringLiteral("Title"), QStringLiteral("Quillbay")},
            {QStringLiteral("Status"), QStringLiteral("Active")},
            {QStringLiteral("WindowId"), 0},
            {QStringLiteral("IconThemePath"), QString()},
            {QStringLiteral("Menu"), QVariant::fromValue(QDBusObjectPath(menuPath_))},
            {QStringLiteral("ItemIsMenu"), false},
            {QStringLiteral("IconName"), QString()},
            {QStringLiteral("IconPixmap"), QVariant::fromValue(pictures_)},
            {QStringLiteral("OverlayIconName"), QString()},
            {QStringLiteral("OverlayIconPixmap"), QVariant::fromValue(QList<QbIconPixmap>())},
            {QStringLiteral("AttentionIconName"), QString()},
            {QStringLiteral("AttentionIconPixmap"), QVariant::fromValue(QList<QbIconPixmap>())},
            {QStringLiteral("AttentionMovieName"), QString()},
            {QStringLiteral("ToolTip"), QVariant::fromValue(QbToolTip{QString(), {}, toolTip_, QString()})},
        };
    }

    void announce(const char* signal) {
        // Without the name and object no host can be showing the item, and there is nothing to
        // read again.
        if (!served_) return;
        bus_.send(QDBusMessage::createSignal(QString::fromLatin1(itemPath), QString::fromLatin1(itemInterface),
                                             QString::fromLatin1(signal)));
    }

    // Calls the watcher; `then` gets the reply, or nothing once the call failed. An answer to a
    // round of questions that a newer one replaced is passed over.
    void callWatcher(const QDBusMessage& call, int generation, std::function<void(const QDBusMessage*)> then) {
        // Returns at once; a watcher that stays silent for 5000 ms produces an error reply,
        // handled below like any other failure.
        auto* pending = new QDBusPendingCallWatcher(bus_.asyncCall(call, watcherPatience), this);
        // The previous answer is in doubt from here until settle() runs. hosted_ keeps its old
        // value meanwhile.
        known_ = false;
        QObject::connect(pending, &QDBusPendingCallWatcher::finished, this,
                         [this, pending, generation, then = std::move(then)] {
                             // Comes before the generation check, so passed-over calls are freed
                             // as well.
                             pending->deleteLater();
                             if (generation != generation_) return;
                             const QDBusMessage reply = pending->reply();
                             // The pointer refers to a local reply, valid only while `then` runs.
                             then(reply.type() == QDBusMessage::ReplyMessage ? &reply : nullptr);
                         });
    }

    void registerWithWatcher() {
        // The number is shared by the registration and the host question that follows it, so one
        // newer round cancels both. For example, if round 1 is registering when a host signal
        // starts round 2, the reply to 1 is dropped and only 2 settles.
        const int generation = ++generation_;
        QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(watcherService), QString::fromLatin1(watcherPath),
                                                           QString::fromLatin1(watcherService),
                                                           QStringLiteral("RegisterStatusNotifierItem"));
        call << service_;
        callWatcher(call, generation, [this, generation](const QDBusMessage* reply) {
            // An item the watcher did not accept counts as not hosted, whatever hosts there may
            // be.
            if (!reply) return settle(false);
            askForHost(generation);
        });
    }

    // Takes the round from its caller instead of starting one: the registration passes its own
    // number on, the timer passes a new one.
    void askForHost(int generation) {
        QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(watcherService), QString::fromLatin1(watcherPath),
                                                           QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
        call << QString::fromLatin1(watcherService) << QStringLiteral("IsStatusNotifierHostRegistered");
        callWatcher(call, generation, [this](const QDBusMessage* reply) {
            // A failed call or an empty reply counts as no host. The value sits inside the "v"
            // that Get returns, so it is unwrapped before toBool().
            const bool host = reply && !reply->arguments().isEmpty() &&
                              qvariant_cast<QDBusVariant>(reply->arguments().front()).variant().toBool();
            settle(host);
        });
    }

    void settle(bool hosted) {
        // Reports a different answer, and also the first answer after a question even if it is the
        // same, since known() turns true again. With known_ true and hosted_ false, the watcher's
        // leaving reports nothing.
        const bool changed = hosted != hosted_ || !known_;
        hosted_ = hosted;
        // Both fields are set before the event, so a listener that asks hosted() or known() sees
        // the new state.
        known_ = true;
        if (changed && events_.hostedChanged) events_.hostedChanged();
    }

    QDBusConnection bus_;
    QString menuPath_;
    Events events_;
    // Holds the process id and a fixed 1, as in org.kde.StatusNotifierItem-4242-1 for process
    // 4242.
    QString service_;
    // True only when both the object and the name were obtained; the destructor and announce()
    // depend on it.
    bool served_ = false;
    // Stays null when the item could not be served; otherwise owned by this object as its QObject
    // parent.
    QTimer* hostChanged_ = nullptr;
    // Each round of questions to the watcher; an answer to an older round is passed over.
    int generation_ = 0;
    bool hosted_ = false;
    // False while an answer from the watcher is awaited; hosted_ can be relied on only when this
    // is true.
    bool known_ = false;
    QList<QbIconPixmap> pictures_;
    QString toolTip_;
};

StatusNotifierItem::StatusNotifierItem(QDBusConnection bus, QString menuPath, Events events)
    : served_(std::make_unique<Served>(std::move(bus), std::move(menuPath), std::move(events))) {}

// Defined here because unique_ptr needs the complete Served type to delete it.
StatusNotifierItem::~StatusNotifierItem() = default;

bool StatusNotifierItem::hosted() const { return served_->hosted(); }
bool StatusNotifierItem::known() const { return served_->known(); }
QString StatusNotifierItem::serviceName() const { return served_->service(); }
void StatusNotifierItem::setIcon(const std::vector<QImage>& sizes) { served_->setIcon(sizes); }
void StatusNotifierItem::setToolTip(const QString& text) { served_->setToolTip(text); }

}  // namespace qb::tray
