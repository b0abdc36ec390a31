#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace standin {

// The busybox udhcpc the network-setup stand-in runs for a service set to
// DHCP. Its pid file lives in the state folder (udhcpc-<device>.pid), its
// output in udhcpc-<device>.log.
QString dhcpPidFile(const QString &device);
bool dhcpClientRunning(const QString &device);
// Stops the client we started for this device, if any.
void stopDhcpClient(const QString &device);
// Starts udhcpc on the device with our lease script and waits up to waitMs
// for its first attempt (it backgrounds as soon as it has a lease or has
// given up for now). False, with a reason, when it could not be started.
bool startDhcpClient(const QString &device, const QString &script, int waitMs, QString *reason);

// The `ip` argument lists that apply one udhcpc event ("deconfig", "bound",
// "renew", ...) described by udhcpc's environment (interface, ip, subnet,
// router, broadcast, lease). Values from the lease are checked before use;
// an event with unusable values yields nothing. DNS servers of the lease are
// deliberately ignored: the host's resolver configuration is not ours.
QList<QStringList> leaseCommands(const QString &event, const QHash<QString, QString> &environment);

} // namespace standin
