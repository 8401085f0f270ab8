// A stand-in notification service for the tray tests: owns org.freedesktop.Notifications on
// the session bus it is given, answers Notify like a real server, and prints each notice as
// one line, "<summary>\t<body>", on standard output. Its first line, "ready", says that the
// name is owned.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>

#include <cstdio>

namespace {

// Calls reach this object through main, which registers it at a path on the session bus; QtDBus
// then passes each method call there to handleMessage from the event loop. That method picks the
// answer by member name and sends the reply itself, while introspect only describes the interface
// to callers that ask.
class Service : public QDBusVirtualObject {
public:
    QString introspect(const QString&) const override {
        return QStringLiteral(
            "<interface name=\"org.freedesktop.Notifications\">"
            "<method name=\"Notify\"><arg type=\"s\" direction=\"in\"/><arg type=\"u\" direction=\"in\"/>"
            "<arg type=\"s\" direction=\"in\"/><arg type=\"s\" direction=\"in\"/><arg type=\"s\" direction=\"in\"/>"
            "<arg type=\"as\" direction=\"in\"/><arg type=\"a{sv}\" direction=\"in\"/><arg type=\"i\" direction=\"in\"/>"
            "<arg type=\"u\" direction=\"out\"/></method>"
            "<method name=\"GetCapabilities\"><arg type=\"as\" direction=\"out\"/></method>"
            "<method name=\"GetServerInformation\"><arg type=\"s\" direction=\"out\"/><arg type=\"s\" direction=\"out\"/>"
            "<arg type=\"s\" direction=\"out\"/><arg type=\"s\" direction=\"out\"/></method>"
            "</interface>");
    }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        const QString member = message.member();
        // Notify's signature is susssasa{sv}i, so the summary is args[3] and the body args[4]; a
        // call with another argument count falls through to the final return false.
        if (member == "Notify" && message.arguments().size() == 8) {
            const QList<QVariant> args = message.arguments();
            std::printf("%s\t%s\n", args[3].toString().toUtf8().constData(), args[4].toString().toUtf8().constData());
            // Standard output into a pipe is block-buffered, so without the flush a waiting reader
            // would not see the notice yet.
            std::fflush(stdout);
            // Pre-increment makes the first id 1, the next 2; the protocol reserves 0.
            connection.send(message.createReply(QVariant::fromValue(++last_)));
            return true;
        }
        if (member == "GetCapabilities") {
            connection.send(message.createReply(QVariant(QStringList{"body"})));
            return true;
        }
        if (member == "GetServerInformation") {
            // The list becomes four separate string arguments, whereas GetCapabilities wraps its
            // list in one QVariant to send a single array.
            connection.send(message.createReply(QList<QVariant>{"fake", "quillbay-tests", "1", "1.2"}));
            return true;
        }
        // False leaves the call unhandled, and QtDBus answers it with an error.
        return false;
    }

private:
    uint last_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QDBusConnection bus = QDBusConnection::sessionBus();
    Service service;
    // The object goes in before the name is claimed, so a client that sees the name finds the
    // object there.
    if (!bus.isConnected() || !bus.registerVirtualObject("/org/freedesktop/Notifications", &service) ||
        !bus.registerService("org.freedesktop.Notifications")) {
        std::fprintf(stderr, "cannot serve org.freedesktop.Notifications\n");
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    return app.exec();
}
