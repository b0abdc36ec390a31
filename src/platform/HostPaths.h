#pragma once

#include <QString>

namespace platform {

// Maps the Mac tool paths the system uses to this host: to our stand-in when
// one is installed under the stand-in root, otherwise to the path itself.
// System files the Mac tools keep (the DHCP server's lease database) map to
// the files our stand-ins keep in their state folder.
class HostPaths {
public:
    // host/ beside the executable when present (an installed app), else the
    // build tree's build/host.
    static QString defaultRoot();
    // Where the stand-ins keep their state when nothing else is said.
    static QString defaultStateFolder() { return QStringLiteral("/var/lib/corvane-host"); }

    explicit HostPaths(QString root = defaultRoot(), QString stateFolder = defaultStateFolder());

    const QString &root() const { return m_root; }
    QString resolveTool(const QString &macPath) const;

    // /var/db/dhcpd_leases -> <state folder>/dhcpd_leases; any other path
    // is returned as it is.
    QString systemFile(const QString &macPath) const;
    // The root-owned folder in which Device Rescue's start script makes one
    // folder per session: <state folder>/device-rescue.
    QString rescueSessionsFolder() const;

private:
    QString m_root;
    QString m_stateFolder;
};

} // namespace platform
