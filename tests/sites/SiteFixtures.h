/*
 * Test builders for site data: a parser for ISO timestamps with milliseconds, a profile factory
 * that fills every connection field with fixed sample values around a chosen name, network and
 * update time, and a reader for fixture files under the sites folder.
 */
#pragma once

#include "sites/SiteProfile.h"

#include <QDateTime>
#include <QFile>
#include <QUuid>

// Small builders shared by the store and backup tests.
namespace fixtures {

inline QDateTime at(const char *iso)
{
    return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODateWithMs);
}

// Each call draws a fresh random id, so two profiles built with the same name still differ by id.
inline SiteProfile profile(const QString &name, std::optional<QString> networkName = std::nullopt,
                           const QDateTime &updatedAt = at("2025-03-01T10:00:00Z"))
{
    SiteProfile p;
    p.id = QUuid::createUuid();
    p.name = name;
    p.networkName = std::move(networkName);
    p.serviceName = QStringLiteral("USB 10/100/1000 LAN");
    p.hardwarePort = QStringLiteral("USB 10/100/1000 LAN");
    p.device = QStringLiteral("en7");
    p.address = QStringLiteral("192.0.2.10");
    p.subnetMask = QStringLiteral("255.255.255.0");
    p.router = QStringLiteral("192.0.2.1");
    p.updatedAt = updatedAt;
    return p;
}

inline QByteArray readFixture(const QString &name)
{
    QFile file(QStringLiteral(SONVALE_FIXTURES "/sites/") + name);
    // A fixture that can't be opened aborts the whole test run through qFatal instead of returning
    // empty data.
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return file.readAll();
}

} // namespace fixtures
