#pragma once

#include "platform/KeepAwake.h"

#include <QDBusConnection>
#include <QString>

#include <functional>

namespace platform {

// Holds logind's idle inhibitor ("idle", block mode) over the system bus: the
// descriptor logind hands back is kept by the token and closed when the
// token goes (a crash closes it too). The call is asynchronous with a short
// timeout; without a system bus or without logind nothing happens and
// nothing is said.
class LogindKeepAwake final : public KeepAwake {
public:
    static constexpr int callTimeoutMs = 2000;

    // The connection is made on first use; tests pass one to a bus of their own.
    explicit LogindKeepAwake(std::function<QDBusConnection()> bus = [] { return QDBusConnection::systemBus(); },
                             QString who = QStringLiteral("Sonvale"));

    std::unique_ptr<Token> begin(const QString &reason) override;

private:
    std::function<QDBusConnection()> m_bus;
    QString m_who;
};

} // namespace platform
