#include "StandIn.h"

namespace standin {

QString stateFolder()
{
    const QByteArray fromEnvironment = qgetenv("CORVANE_HOST_STATE");
    if (!fromEnvironment.isEmpty())
        return QString::fromLocal8Bit(fromEnvironment);
    return QStringLiteral("/var/lib/corvane-host");
}

} // namespace standin
