/*
 * Implements strict typed reads from one JSON object. Each reader fetches the key, checks its
 * type, and then either stores the converted value or records a reason through fail() and returns
 * false. Optional readers treat a missing key and a JSON null alike and reset the output. Dates
 * travel as fractional seconds from the 2001 reference. UUIDs travel as 36-character text, checked
 * one character at a time before Qt parses them.
 */
#include "sites/JsonFields.h"

#include <QJsonArray>

#include <cmath>

namespace {

constexpr qint64 referenceEpochMSecs = 978307200000; // 2001-01-01T00:00:00Z

// Wraps the key in double quotes for messages, e.g. name gives "name".
QString quoted(const char *key)
{
    return QLatin1Char('"') + QLatin1String(key) + QLatin1Char('"');
}

bool isAbsent(const QJsonValue &value)
{
    return value.isUndefined() || value.isNull();
}

} // namespace

// Stores the reason only when a destination was given, and always returns false, so each reader
// can return its result directly.
bool JsonFields::fail(const QString &reason) const
{
    if (m_reason)
        *m_reason = reason;
    return false;
}

bool JsonFields::string(const char *key, QString &out) const
{
    const QJsonValue v = value(key);
    if (!v.isString())
        return fail(quoted(key) + QLatin1String(" is missing or not a string"));
    out = v.toString();
    return true;
}

bool JsonFields::optionalString(const char *key, std::optional<QString> &out) const
{
    const QJsonValue v = value(key);
    if (isAbsent(v)) {
        out.reset();
        return true;
    }
    if (!v.isString())
        return fail(quoted(key) + QLatin1String(" is not a string"));
    out = v.toString();
    return true;
}

bool JsonFields::optionalBool(const char *key, std::optional<bool> &out) const
{
    const QJsonValue v = value(key);
    if (isAbsent(v)) {
        out.reset();
        return true;
    }
    if (!v.isBool())
        return fail(quoted(key) + QLatin1String(" is not a boolean"));
    out = v.toBool();
    return true;
}

bool JsonFields::date(const char *key, QDateTime &out) const
{
    const QJsonValue v = value(key);
    if (!v.isDouble())
        return fail(quoted(key) + QLatin1String(" is missing or not a number"));
    // A value is first accepted as a number by type; the range check then gives a separate
    // out-of-range reason.
    const auto decoded = dateFromReferenceSeconds(v.toDouble());
    if (!decoded)
        return fail(quoted(key) + QLatin1String(" is out of range"));
    out = *decoded;
    return true;
}

bool JsonFields::optionalDate(const char *key, std::optional<QDateTime> &out) const
{
    // A present value is handed to date(), so a wrong type reports date()'s "missing or not a
    // number" wording.
    if (isAbsent(value(key))) {
        out.reset();
        return true;
    }
    QDateTime decoded;
    if (!date(key, decoded))
        return false;
    out = decoded;
    return true;
}

bool JsonFields::uuid(const char *key, QUuid &out) const
{
    QString text;
    // A value that is not a string fails with string()'s message before the UUID form is checked.
    if (!string(key, text))
        return false;
    const auto decoded = uuidFromText(text);
    if (!decoded)
        return fail(quoted(key) + QLatin1String(" is not a UUID"));
    out = *decoded;
    return true;
}

bool JsonFields::optionalStringList(const char *key, std::optional<QStringList> &out) const
{
    const QJsonValue v = value(key);
    if (isAbsent(v)) {
        out.reset();
        return true;
    }
    if (!v.isArray())
        return fail(quoted(key) + QLatin1String(" is not an array"));
    QStringList list;
    const QJsonArray array = v.toArray();
    list.reserve(array.size());
    for (const QJsonValue &entry : array) {
        // One entry that is not a string fails the whole list, and out keeps its previous value.
        if (!entry.isString())
            return fail(quoted(key) + QLatin1String(" holds a value that is not a string"));
        list.append(entry.toString());
    }
    out = list;
    return true;
}

void JsonFields::insert(QJsonObject &object, const char *key, const std::optional<QString> &value)
{
    if (value)
        object.insert(QLatin1String(key), *value);
}

double JsonFields::referenceSeconds(const QDateTime &date)
{
    // Example: 2001-01-01T00:00:01.500Z is 978307201500 ms, minus the reference gives 1500 ms,
    // which is 1.5 seconds.
    return double(date.toMSecsSinceEpoch() - referenceEpochMSecs) / 1000.0;
}

std::optional<QDateTime> JsonFields::dateFromReferenceSeconds(double seconds)
{
    // About ±300,000 years: far beyond any real date, well inside QDateTime.
    if (!std::isfinite(seconds) || std::fabs(seconds) > 1e13)
        return std::nullopt;
    // Rounds to the nearest millisecond, e.g. 2.0004 seconds gives 2000 ms after the reference;
    // the range check above keeps seconds * 1000 inside qint64.
    const qint64 msecs = qint64(std::llround(seconds * 1000.0)) + referenceEpochMSecs;
    return QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC);
}

QString JsonFields::uuidText(const QUuid &uuid)
{
    // Qt writes lower-case hex digits, so upper-casing gives the canonical form.
    return uuid.toString(QUuid::WithoutBraces).toUpper();
}

std::optional<QUuid> JsonFields::uuidFromText(const QString &text)
{
    // Requires exactly the 8-4-4-4-12 layout, with dashes at 8, 13, 18 and 23 and hex digits
    // everywhere else, so braced or spaced forms are refused before QUuid::fromString sees them.
    if (text.size() != 36)
        return std::nullopt;
    for (int i = 0; i < 36; ++i) {
        const char16_t c = text.at(i).unicode();
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? c != u'-'
                 : !((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F')))
            return std::nullopt;
    }
    return QUuid::fromString(text);
}
