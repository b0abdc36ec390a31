// The lease script's reading of udhcpc's environment. The input is the
// event on its first line, then one NAME=value per line.
// Invariants: every command is an iproute2 address, link or route command
// for the lease's own link, and every address in it is a dotted quad.

#include "FuzzSupport.h"

#include "DhcpClient.h"
#include "StandIn.h"
#include "platform/Ipv4.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QList<QByteArray> lines = fuzz::bytes(data, size).split('\n');
    const QString event = QString::fromUtf8(lines.value(0));
    QHash<QString, QString> environment;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype equals = lines[i].indexOf('=');
        if (equals > 0)
            environment.insert(QString::fromUtf8(lines[i].left(equals)), QString::fromUtf8(lines[i].mid(equals + 1)));
    }
    const QList<QStringList> commands = standin::leaseCommands(event, environment);
    const QString device = environment.value(QStringLiteral("interface"));
    for (const QStringList &command : commands) {
        FUZZ_CHECK(!command.isEmpty());
        FUZZ_CHECK(standin::isInterfaceName(device));
        FUZZ_CHECK(command.contains(device));
        FUZZ_CHECK(command.at(0) == QLatin1String("-4") || command.at(0) == QLatin1String("link")
                   || command.at(0) == QLatin1String("route"));
        for (const QString &argument : command) {
            FUZZ_CHECK(!argument.isEmpty());
            FUZZ_CHECK(!argument.contains(QLatin1Char('\n')));
        }
        const qsizetype via = command.indexOf(QStringLiteral("via"));
        if (via >= 0)
            FUZZ_CHECK(platform::ipv4::strictValue(command.value(via + 1)).has_value());
    }
    return 0;
}
