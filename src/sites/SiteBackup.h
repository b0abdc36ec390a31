#pragma once

#include "sites/SiteProfile.h"
#include "sites/SiteStoreError.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The portable backup of every saved network: UTF-8 comma-separated text, a
// fixed 21-column header and one line per record.
class SiteBackup {
public:
    struct Written {
        QByteArray data;
        std::optional<SiteStoreError> error;
    };
    struct Read {
        QList<SiteProfile> records; // in file order
        std::optional<SiteStoreError> error;
    };

    static const QStringList &columns();

    static Written write(const QList<SiteProfile> &profiles);
    // Every row with a non-blank name, each bad value given its fallback;
    // `now` stands in for an unreadable "updated_at".
    static Read read(const QByteArray &data, const QDateTime &now);

    // Rows of fields; quotes toggle quoting anywhere in a field, blank rows
    // vanish, fields are never trimmed.
    static QList<QStringList> parseCSV(const QString &text);

    // Internet date-time to the second in UTC ("2026-12-05T15:05:51Z"), and
    // its reader (which also takes a "+hh:mm" offset).
    static QString isoDate(const QDateTime &date);
    static std::optional<QDateTime> dateFromIso(const QString &text);
};
