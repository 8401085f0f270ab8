// Reading the portal's colour scheme; see PortalColorScheme.h.
#include "platform/qt/PortalColorScheme.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>

#include <algorithm>

namespace qb::qt::PortalColorScheme {

std::optional<std::uint32_t> read(std::chrono::steady_clock::time_point deadline) {
    // The cast drops the fraction, so 0.9 ms left counts as 0 and returns before the bus is
    // touched.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) return std::nullopt;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return std::nullopt;
    // Read, which every version of the portal has, wraps the value in one variant more than
    // its newer ReadOne.
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.portal.Desktop"),
                                                       QStringLiteral("/org/freedesktop/portal/desktop"),
                                                       QStringLiteral("org.freedesktop.portal.Settings"), QStringLiteral("Read"));
    call << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme");
    // The cap keeps the long long within int's range; with ten minutes left the call still waits
    // one minute at most. An error reply or a timeout arrives as another message type and gives
    // nothing.
    const QDBusMessage reply = bus.call(call, QDBus::Block, static_cast<int>(std::min<long long>(left, 60000)));
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return std::nullopt;
    QVariant value = reply.arguments().front();
    // Read's answer takes two rounds: the argument's variant, then the one inside it. A plain
    // value ends the loop at once, and the bound of three stops deeper nesting.
    for (int depth = 0; depth < 3 && value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>(); ++depth) {
        value = value.value<QDBusVariant>().variant();
    }
    bool ok = false;
    const uint scheme = value.toUInt(&ok);
    // toUInt would also convert a string such as "1", so the type must match too. The number's
    // range is left to the caller.
    if (!ok || value.userType() != QMetaType::UInt) return std::nullopt;
    return scheme;
}

}  // namespace qb::qt::PortalColorScheme
