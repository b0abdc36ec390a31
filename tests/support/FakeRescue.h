#pragma once

// Fakes for Device Rescue's facilities: keeping the machine awake and the
// Wi-Fi internet check.

#include "platform/KeepAwake.h"
#include "rescue/InternetCheck.h"
#include "rescue/RescueDHCPSession.h"
#include "rescue/RescueFiles.h"

#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <memory>

namespace fakes {

// Counts the tokens it hands out and how many are still held.
class FakeKeepAwake final : public platform::KeepAwake {
public:
    std::unique_ptr<Token> begin(const QString &reason) override
    {
        reasons << reason;
        return std::make_unique<CountedToken>(held);
    }
    int heldCount() const { return *held; }

    QStringList reasons;

private:
    struct CountedToken : Token {
        explicit CountedToken(std::shared_ptr<int> count) : count(std::move(count)) { ++*this->count; }
        ~CountedToken() override { --*count; }
        std::shared_ptr<int> count;
    };
    std::shared_ptr<int> held = std::make_shared<int>(0);
};

// Answers every check with `online` on the next turn of the event loop, or
// never while `hold` is set (until answerHeld()).
class FakeInternetCheck final : public InternetCheck {
public:
    void isOnline(const QString &interfaceName, QObject *context, std::function<void(bool)> done) override
    {
        asked << interfaceName;
        if (hold) {
            held.push_back({QPointer<QObject>(context), std::move(done)});
            return;
        }
        QTimer::singleShot(0, context, [done, answer = online] { done(answer); });
    }
    // Gives every held check its answer now.
    void answerHeld(bool answer)
    {
        auto waiting = std::move(held);
        held.clear();
        for (auto &[context, done] : waiting) {
            if (context)
                done(answer);
        }
    }

    bool online = true;
    bool hold = false;
    QStringList asked;

private:
    std::vector<std::pair<QPointer<QObject>, std::function<void(bool)>>> held;
};

// A rescue as a start records it: "Ethernet" on en5 (DHCP before), this
// machine on 192.168.50.1/24 handing out .100 to .200, bootpd as process
// 4321 with files in the sessions folder, sharing from en0.
inline RescueDHCPSession sampleRescueSession(const QString &sessionsFolder, const QString &networkName)
{
    const RescueFiles files = RescueFiles::make(sessionsFolder);
    RescueDHCPSession session;
    session.service = QStringLiteral("Ethernet");
    session.device = QStringLiteral("en5");
    session.serverAddress = QStringLiteral("192.168.50.1");
    session.subnetMask = QStringLiteral("255.255.255.0");
    session.rangeStart = QStringLiteral("192.168.50.100");
    session.rangeEnd = QStringLiteral("192.168.50.200");
    session.previous = {QStringLiteral("Ethernet"), NetworkSnapshot::Mode::dhcp, {}, {}, {}, {}};
    session.processID = 4321;
    session.configurationPath = files.configuration;
    session.pidPath = files.pid;
    session.startedAt = QDateTime::currentDateTimeUtc();
    session.sharing = RescueSharingSession{QStringLiteral("en0"), networkName,
                                           {QStringLiteral("198.51.100.1"), QStringLiteral("1.1.1.1")}, 0, files.pfToken};
    session.leaseExpiriesAtStart = QMap<QString, QDateTime>{};
    return session;
}

// What ps says of that session's server.
inline QByteArray sampleRescueServer(const RescueDHCPSession &session)
{
    return ("/usr/libexec/bootpd -D -d -f " + session.configurationPath + " -i " + session.device + "\n").toUtf8();
}

} // namespace fakes
