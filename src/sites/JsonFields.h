#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

// Strict readers and the value forms shared by the stored records: a
// required key must be present with its type; an optional one may be
// missing or null, but a present value must have its type. Each reader
// returns false with the reason when the value does not fit.
class JsonFields {
public:
    explicit JsonFields(const QJsonObject &object, QString *reason) : m_object(object), m_reason(reason) { }

    bool string(const char *key, QString &out) const;
    bool optionalString(const char *key, std::optional<QString> &out) const;
    bool optionalBool(const char *key, std::optional<bool> &out) const;
    bool date(const char *key, QDateTime &out) const;
    bool optionalDate(const char *key, std::optional<QDateTime> &out) const;
    bool uuid(const char *key, QUuid &out) const;
    bool optionalStringList(const char *key, std::optional<QStringList> &out) const;

    // Only when the value is present and not null.
    static void insert(QJsonObject &object, const char *key, const std::optional<QString> &value);

    bool fail(const QString &reason) const;
    QJsonValue value(const char *key) const { return m_object.value(QLatin1String(key)); }

    // Dates are seconds since 2001-01-01T00:00:00Z, with fraction.
    static double referenceSeconds(const QDateTime &date);
    static std::optional<QDateTime> dateFromReferenceSeconds(double seconds);
    // Canonical upper-case 36-character form, and its reader (either case,
    // nothing else accepted).
    static QString uuidText(const QUuid &uuid);
    static std::optional<QUuid> uuidFromText(const QString &text);

private:
    const QJsonObject &m_object;
    QString *m_reason;
};
