#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace standin {

// One entry of the neighbour table as the Mac's arp prints it.
struct ArpEntry {
    QString address;
    QString hardwareAddress; // "86:05:62:2c:f0:95"; empty while unresolved
    QString device;
    bool permanent = false;
    bool published = false;
    bool ethernet = true;

    bool operator==(const ArpEntry &) const = default;
};

// The entries of /proc/net/arp (header line skipped, malformed lines
// ignored). An entry without the "complete" flag is unresolved.
QList<ArpEntry> parseProcNetArp(const QByteArray &text);

// "86:05:62:2c:f0:95" the Mac way: lower case, no leading zeros ("86:5:62:2c:f0:95").
QString macStyleHardwareAddress(const QString &address);

// "? (192.0.2.20) at 86:5:62:2c:f0:95 on en5 ifscope [ethernet]", with
// "(incomplete)" for an unresolved entry and "permanent" for a fixed one.
QString formatArpLine(const ArpEntry &entry);

// The hardware addresses (as printed, upper case) of every reply arping
// reports, each once, in order.
QStringList arpingResponders(const QByteArray &output);

} // namespace standin
