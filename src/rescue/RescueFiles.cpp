/*
 * Lays out the paths of one rescue session from the sessions folder and a UUID, and checks a
 * stored record against that layout. make builds the paths. of takes the UUID back from the
 * record's configuration path, rebuilds the paths with make, and keeps them only when they equal
 * what the record holds.
 */
#include "rescue/RescueFiles.h"

#include "rescue/RescueDHCPSession.h"

#include <QDir>

RescueFiles RescueFiles::make(const QString &sessionsFolder, const QUuid &uuid)
{
    RescueFiles files;
    files.uuid = uuid.toString(QUuid::WithoutBraces).toUpper();
    files.folder = QDir::cleanPath(sessionsFolder) + u'/' + files.uuid;
    const QString stem = files.folder + QStringLiteral("/bootpd-") + files.uuid;
    files.configuration = stem + QStringLiteral(".plist");
    files.pid = stem + QStringLiteral(".pid");
    files.log = stem + QStringLiteral(".log");
    files.pfToken = stem + QStringLiteral(".pftoken");
    return files;
}

std::optional<RescueFiles> RescueFiles::of(const RescueDHCPSession &session, const QString &sessionsFolder)
{
    // The UUID is the name of the folder the configuration sits in.
    const QString prefix = QDir::cleanPath(sessionsFolder) + u'/';
    if (!session.configurationPath.startsWith(prefix))
        return std::nullopt;
    const QString uuidText = session.configurationPath.mid(prefix.size()).section(u'/', 0, 0);
    const QUuid uuid = QUuid::fromString(uuidText);
    if (uuid.isNull())
        return std::nullopt;
    const RescueFiles files = make(sessionsFolder, uuid);
    // The folder name must be the canonical upper-case form without braces, and the stored paths
    // must be exactly the rebuilt ones, so a lower-case name or extra path segments are refused.
    if (files.uuid != uuidText || files.configuration != session.configurationPath || files.pid != session.pidPath)
        return std::nullopt;
    if (session.sharing && session.sharing->pfTokenPath != files.pfToken)
        return std::nullopt;
    return files;
}
