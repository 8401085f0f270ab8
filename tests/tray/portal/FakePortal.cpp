// A stand-in settings portal for the tray tests: owns org.freedesktop.portal.Desktop on the
// session bus it is given and answers org.freedesktop.portal.Settings' Read and ReadOne for
// org.freedesktop.appearance's color-scheme with the number it is started with (0 no
// preference, 1 dark, 2 light); every other setting is unknown, as a real portal answers. Its
// first line on standard output, "ready", says that the name is owned.
//   qb_fake_portal <color-scheme>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>

#include <cstdio>
#include <cstdlib>

namespace {

class Portal : public QDBusVirtualObject {
public:
    explicit Portal(uint scheme) : scheme_(scheme) {}

    QString introspect(const QString&) const override {
        return QStringLiteral(
            "<interface name=\"org.freedesktop.portal.Settings\">"
            "<method name=\"Read\"><arg type=\"s\" direction=\"in\"/><arg type=\"s\" direction=\"in\"/>"
            "<arg type=\"v\" direction=\"out\"/></method>"
            "<method name=\"ReadOne\"><arg type=\"s\" direction=\"in\"/><arg type=\"s\" direction=\"in\"/>"
            "<arg type=\"v\" direction=\"out\"/></method>"
            "</interface>");
    }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        const QList<QVariant> args = message.arguments();
        const bool read = message.member() == "Read", readOne = message.member() == "ReadOne";
        if ((!read && !readOne) || args.size() != 2) return false;
        if (args[0].toString() != "org.freedesktop.appearance" || args[1].toString() != "color-scheme") {
            connection.send(message.createErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"),
                                                     QStringLiteral("Requested setting not found")));
            return true;
        }
        const QVariant value = QVariant::fromValue(scheme_);
        // Read wraps the value in a variant of its own.
        connection.send(message.createReply(
            read ? QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusVariant(value)))) : QVariant::fromValue(QDBusVariant(value))));
        return true;
    }

private:
    uint scheme_;
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "Usage: qb_fake_portal <color-scheme>\n");
        return 2;
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    Portal portal(static_cast<uint>(std::strtoul(argv[1], nullptr, 10)));
    if (!bus.isConnected() || !bus.registerVirtualObject("/org/freedesktop/portal/desktop", &portal) ||
        !bus.registerService("org.freedesktop.portal.Desktop")) {
        std::fprintf(stderr, "cannot serve org.freedesktop.portal.Desktop\n");
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    return app.exec();
}
