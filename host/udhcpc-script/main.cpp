// The script busybox udhcpc runs on DHCP events for the network-setup
// stand-in: `corvane-udhcpc-script <event>` with the lease in its
// environment. It applies the lease to the link with iproute2 and leaves the
// host's resolver configuration alone.

#include "DhcpClient.h"
#include "StandIn.h"

#include <QProcessEnvironment>

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: corvane-udhcpc-script deconfig|bound|renew|leasefail|nak\n");
        return 1;
    }
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    QHash<QString, QString> lease;
    for (const QString &key : environment.keys())
        lease.insert(key, environment.value(key));
    int status = 0;
    for (const QStringList &command : standin::leaseCommands(QString::fromLocal8Bit(argv[1]), lease)) {
        const standin::ToolResult result = standin::runIp(command);
        if (!result.succeeded()) {
            std::fprintf(stderr, "corvane-udhcpc-script: ip %s: %s\n", command.join(u' ').toLocal8Bit().constData(),
                         result.standardError.trimmed().constData());
            status = 1;
        }
    }
    return status;
}
