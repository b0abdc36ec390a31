// The script busybox udhcpc runs on DHCP events for the network-setup
// stand-in: `corvane-udhcpc-script <event>` with the lease in its
// environment. It applies the lease to the link with iproute2 and leaves the
// host's resolver configuration alone. When no lease could be had it gives
// the link a self-assigned 169.254 address; the client keeps asking in the
// background, and a later lease replaces it ("bound" flushes first).

#include "DhcpClient.h"
#include "LinkLocal.h"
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
    const QString event = QString::fromLocal8Bit(argv[1]);
    if (event == QStringLiteral("leasefail")) {
        const QString device = lease.value(QStringLiteral("interface"));
        if (!standin::isInterfaceName(device))
            return 1;
        std::fprintf(stderr, "corvane-udhcpc-script: %s\n", standin::assignLinkLocal(device).toLocal8Bit().constData());
        return 0;
    }
    int status = 0;
    for (const QStringList &command : standin::leaseCommands(event, lease)) {
        const standin::ToolResult result = standin::runIp(command);
        if (!result.succeeded()) {
            std::fprintf(stderr, "corvane-udhcpc-script: ip %s: %s\n", command.join(u' ').toLocal8Bit().constData(),
                         result.standardError.trimmed().constData());
            status = 1;
        }
    }
    return status;
}
