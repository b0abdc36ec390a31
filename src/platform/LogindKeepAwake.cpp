/*
 * Asks logind for an idle inhibitor without waiting for the answer, and ties the descriptor logind
 * hands back to the returned token. The token owns a shared Inhibitor, and the reply handler
 * reaches it only through a weak reference. So if the token is gone when the answer arrives, the
 * descriptor is never stored and the token's release needs no coordination with the pending call.
 */
#include "LogindKeepAwake.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusUnixFileDescriptor>

namespace platform {

namespace {

// The inhibitor's descriptor, once logind has answered.
struct Inhibitor {
    QDBusUnixFileDescriptor descriptor;
};

class InhibitorToken final : public KeepAwake::Token {
public:
    std::shared_ptr<Inhibitor> inhibitor = std::make_shared<Inhibitor>();
};

} // namespace

// The bus factory is kept, not called, so no connection is opened until the first begin.
LogindKeepAwake::LogindKeepAwake(std::function<QDBusConnection()> bus, QString who)
    : m_bus(std::move(bus)), m_who(std::move(who))
{
}

std::unique_ptr<KeepAwake::Token> LogindKeepAwake::begin(const QString &reason)
{
    // A token comes back on every path, even with no bus, so callers never test for failure.
    auto token = std::make_unique<InhibitorToken>();
    QDBusConnection bus = m_bus();
    if (!bus.isConnected())
        return token;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("Inhibit"));
    // Inhibit's arguments in order: what is held back, who asks, why, and the mode.
    call << QStringLiteral("idle") << m_who << reason << QStringLiteral("block");
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, callTimeoutMs));
    // A token released before the answer came never takes the descriptor,
    // which then closes with the reply.
    std::weak_ptr<Inhibitor> waiting = token->inhibitor;
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [watcher, waiting] {
        // The watcher answers once, so it schedules its own deletion here.
        watcher->deleteLater();
        const QDBusPendingReply<QDBusUnixFileDescriptor> reply = *watcher;
        if (reply.isError())
            return;
        // A failed call or a late answer leaves the token without a descriptor, and it then holds
        // nothing back.
        if (const std::shared_ptr<Inhibitor> inhibitor = waiting.lock())
            inhibitor->descriptor = reply.value();
    });
    return token;
}

} // namespace platform
