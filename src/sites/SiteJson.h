#pragma once

#include "sites/SiteDevice.h"
#include "sites/SiteProfile.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

// The stored JSON form of the site records, read and written straight from
// and to UTF-8 bytes: a store of thousands of networks with their devices
// loads and saves in a fraction of the time a JSON document tree takes.
// Keys are the field names; absent optionals are left out; reading is
// strict (see fromJson in SiteProfile.h) and ignores unknown keys.
class SiteJson {
public:
    static QByteArray encode(const QList<SiteProfile> &profiles);
    static QByteArray encode(const SiteProfile &profile);
    static QByteArray encode(const QList<SiteDevice> &devices);
    static QByteArray encode(const SiteDevice &device);

    // The whole value or nothing, with the reason.
    static bool decode(QByteArrayView json, QList<SiteProfile> &profiles, QString *reason = nullptr);
    // The same list read in `parts` parts on as many threads (decode() does
    // so for a large value); none when any part does not read cleanly, and
    // then decode() reads the whole again in one pass.
    static std::optional<QList<SiteProfile>> decodeInParts(QByteArrayView json, int parts);
    static bool decode(QByteArrayView json, SiteProfile &profile, QString *reason = nullptr);
    static bool decode(QByteArrayView json, QList<SiteDevice> &devices, QString *reason = nullptr);
    static bool decode(QByteArrayView json, SiteDevice &device, QString *reason = nullptr);

    // Dates are seconds since 2001-01-01T00:00:00Z, with fraction.
    static double referenceSeconds(const QDateTime &date);
    static std::optional<QDateTime> dateFromReferenceSeconds(double seconds);
    // Canonical upper-case 36-character form, and its reader (either case,
    // nothing else).
    static QString uuidText(const QUuid &uuid);
    static std::optional<QUuid> uuidFromText(QStringView text);
};
