/*
 * Turns the summary's fields into a header plus seven text lines. Each missing optional value
 * falls back to a fixed word, and counts are written in plain decimal.
 */
#include "workspaces/FieldSummary.h"

#include "platform/FieldLinks.h"

#include <QStringList>

QString FieldSummary::text(const platform::FieldLinks &links) const
{
    // links decide which service label the active interface gets.
    const QString kind = activeInterface ? interfaceServiceLabel(*activeInterface, links) : QStringLiteral("None");
    const QString address = activeInterface ? activeInterface->address : QString();
    const QString subnet = activeInterface ? activeInterface->networkAddress() + QLatin1Char('/')
                                                 + QString::number(activeInterface->prefixLength)
                                           : QStringLiteral("Unavailable");
    // The scan range joins start and end with an en dash.
    const QString scan = lastPlan ? lastPlan->startAddress + QStringLiteral(" \u2013 ") + lastPlan->endAddress
                                  : QStringLiteral("None");
    // join puts a line feed between lines and none after the last.
    return QStringList{
        QStringLiteral("Sonvale field summary"),
        QStringLiteral("Connection: ") + connectionStateText(connectionState),
        QStringLiteral("Active network: ") + kind + QLatin1Char(' ') + address,
        QStringLiteral("Subnet: ") + subnet,
        QStringLiteral("Gateway: ") + gateway.value_or(QStringLiteral("Unavailable")),
        QStringLiteral("Last scan: ") + scan,
        QStringLiteral("Discovered devices: ") + QString::number(deviceCount),
        QStringLiteral("Sites: ") + QString::number(siteCount) + QStringLiteral(" \u00b7 Networks: ")
            + QString::number(networkCount),
    }
        .join(QLatin1Char('\n'));
}
