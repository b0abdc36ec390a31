#pragma once

// A routed lab for ping and trace route, built inside a netlab lab:
//
//   mac en5 192.0.2.10/24 -- router 192.0.2.1 (forwards; answers names)
//     router eth1 198.51.100.1/24 -- far     198.51.100.10 (answers pings,
//                                              unlimited ICMP errors)
//     router eth2 203.0.113.1/25  -- silent  203.0.113.30  (ignores pings)
//   - the router rejects 203.0.113.20 with ICMP host-unreachable, drops
//     everything for 203.0.113.50 silently, and sends its ICMP errors
//     without rate limit;
//   - the mac namespace routes only 198.51.100.0/24 and 203.0.113.0/25, so
//     203.0.113.200 has no route;
//   - dnsmasq in the router answers far.lab and silent.lab, and the test
//     process's resolver asks it (a private bind mount over resolv.conf).

#include <QProcess>
#include <QString>

namespace netlab {

class PingLab {
public:
    static inline const QString macAddress = QStringLiteral("192.0.2.10");
    static inline const QString router = QStringLiteral("192.0.2.1");
    static inline const QString far = QStringLiteral("198.51.100.10");
    static inline const QString farName = QStringLiteral("far.lab");
    static inline const QString silent = QStringLiteral("203.0.113.30");
    static inline const QString rejected = QStringLiteral("203.0.113.20");
    static inline const QString blackHole = QStringLiteral("203.0.113.50");
    static inline const QString unrouted = QStringLiteral("203.0.113.200");

    PingLab() = default;
    ~PingLab();
    PingLab(const PingLab &) = delete;
    PingLab &operator=(const PingLab &) = delete;

    // Builds the lab (once per test process); false with a warning on failure.
    bool build();

private:
    QProcess *m_nameServer = nullptr;
    QString m_folder;
};

// Processes named `name` running in this network namespace.
QList<qint64> processesHere(const QString &name);

} // namespace netlab
