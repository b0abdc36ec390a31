/*
 * Decodes and checks the service map file, then joins it with the system's links into ordered,
 * named services. serviceMapFromJson rejects any entry whose name, port or device could not be
 * echoed safely or read back as itself. servicesFor places mapped field links first in map order,
 * then the remaining field links, and names unnamed ones after their port with a number added to
 * keep names unique. currentServices ties both to the file in the state folder.
 */
#include "ServiceMap.h"

#include "StandIn.h"

#include "platform/Text.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

namespace standin {

namespace {

// What keeps a name from reading back as itself in -listnetworkserviceorder:
// one name per line, "(n) " before it (white space after the number is
// skipped), and a leading "*" marks a disabled service. A second service of
// the same name could never be told apart from the first.
std::optional<QString> nameProblem(const QString &name)
{
    // An empty name passes: the entry gives no name and servicesFor generates one.
    if (name.isEmpty())
        return std::nullopt;
    if (name.startsWith(QLatin1Char('*')))
        return QStringLiteral("starts with \"*\", which marks a disabled service");
    if (name.front().isSpace())
        return QStringLiteral("starts with white space");
    for (const QChar c : name) {
        // isLineBreak also catches breaks outside the control category, such as U+2028.
        if (c.category() == QChar::Other_Control || platform::text::isLineBreak(c))
            return QStringLiteral("holds a control character or line break");
    }
    return std::nullopt;
}

// A port stands in "(Hardware Port: <port>, Device: <device>)", which is read
// up to the first ", Device:" and for the first "Device: ". It also names
// the service when the entry gives no name, so it must do as a name too.
std::optional<QString> portProblem(const QString &port)
{
    if (platform::text::containsLineBreak(port))
        return QStringLiteral("holds a line break");
    // Both patterns are refused, since the device is looked for after each of them.
    if (port.contains(QLatin1String(", Device:")) || port.contains(QLatin1String("Device: ")))
        return QStringLiteral("holds \"Device:\", which would be read as the device");
    // The name rules apply as well, because an unnamed service takes its port as its name.
    return nameProblem(port);
}

} // namespace

// reason is written on every failure and must not be null; the first bad entry stops the decode
// and is named by its index.
std::optional<QList<ServiceMapEntry>> serviceMapFromJson(const QByteArray &json, QString *reason)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError) {
        *reason = error.errorString();
        return std::nullopt;
    }
    if (!document.isArray()) {
        *reason = QStringLiteral("not a JSON array");
        return std::nullopt;
    }
    QList<ServiceMapEntry> entries;
    QSet<QString> names;
    const QJsonArray array = document.array();
    for (qsizetype i = 0; i < array.size(); ++i) {
        if (!array.at(i).isObject()) {
            *reason = QStringLiteral("entry %1 is not an object").arg(i);
            return std::nullopt;
        }
        const QJsonObject object = array.at(i).toObject();
        ServiceMapEntry entry;
        const QJsonValue device = object.value(QStringLiteral("device"));
        // The device is the key that joins an entry to a link, so it must be a non-empty string.
        if (!device.isString() || device.toString().isEmpty()) {
            *reason = QStringLiteral("entry %1 has no \"device\" text").arg(i);
            return std::nullopt;
        }
        entry.device = device.toString();
        // A missing name or port stays empty; one present but not a string fails.
        for (const auto &[key, field] : {std::pair{QStringLiteral("name"), &entry.name}, std::pair{QStringLiteral("port"), &entry.port}}) {
            if (!object.contains(key))
                continue;
            if (!object.value(key).isString()) {
                *reason = QStringLiteral("entry %1: \"%2\" is not a text").arg(i).arg(key);
                return std::nullopt;
            }
            *field = object.value(key).toString();
        }
        if (const std::optional<QString> problem = nameProblem(entry.name)) {
            *reason = QStringLiteral("entry %1: the name %2").arg(i).arg(*problem);
            return std::nullopt;
        }
        // Escape sequences would reach whoever reads the listings.
        for (const auto &[key, value] : {std::pair{"device", entry.device}, std::pair{"port", entry.port}}) {
            // With maxLength equal to the size, printable never cuts, so it returns the same text
            // only when nothing needed escaping.
            if (printable(value, value.size()) != value) {
                *reason = QStringLiteral("entry %1: the %2 holds a control character").arg(i).arg(QLatin1String(key));
                return std::nullopt;
            }
        }
        if (const std::optional<QString> problem = portProblem(entry.port)) {
            *reason = QStringLiteral("entry %1: the port %2").arg(i).arg(*problem);
            return std::nullopt;
        }
        // Only explicit names must be unique; a device may repeat, and entryFor then uses its
        // first entry.
        if (!entry.name.isEmpty()) {
            if (names.contains(entry.name)) {
                *reason = QStringLiteral("entry %1: the name \"%2\" is already taken").arg(i).arg(entry.name);
                return std::nullopt;
            }
            names.insert(entry.name);
        }
        entries << entry;
    }
    return entries;
}

QList<Service> servicesFor(const QList<Link> &links, const QList<ServiceMapEntry> &map)
{
    QList<Link> ordered;
    // Mapped devices come first in map order, skipping links that are not field links and links
    // already placed.
    for (const ServiceMapEntry &entry : map) {
        for (const Link &link : links) {
            if (link.name == entry.device && link.fieldLink && !ordered.contains(link))
                ordered << link;
        }
    }
    for (const Link &link : links) {
        if (link.fieldLink && !ordered.contains(link))
            ordered << link;
    }

    auto entryFor = [&map](const QString &device) {
        for (const ServiceMapEntry &entry : map) {
            if (entry.device == device)
                return entry;
        }
        return ServiceMapEntry{};
    };

    // Explicit names are gathered before any are generated, so a generated name never takes a name
    // that the map gives a link later in the order.
    QSet<QString> taken;
    for (const Link &link : ordered) {
        const ServiceMapEntry entry = entryFor(link.name);
        if (!entry.name.isEmpty())
            taken.insert(entry.name);
    }

    QList<Service> services;
    for (const Link &link : ordered) {
        const ServiceMapEntry entry = entryFor(link.name);
        Service service;
        service.device = link.name;
        service.hardwareAddress = link.hardwareAddress;
        service.wireless = link.wireless;
        service.port = !entry.port.isEmpty() ? entry.port
            : link.wireless                  ? QStringLiteral("Wi-Fi")
                                             : QStringLiteral("Ethernet");
        service.name = entry.name;
        if (service.name.isEmpty()) {
            service.name = service.port;
            // Example: en1 mapped as "Ethernet" plus an unmapped wired en0: en0's port name
            // "Ethernet" is taken, so it becomes "Ethernet 2"; a further unnamed wired link then
            // gets "Ethernet 3".
            for (int number = 2; taken.contains(service.name); ++number)
                service.name = QStringLiteral("%1 %2").arg(service.port).arg(number);
            taken.insert(service.name);
        }
        services << service;
    }
    return services;
}

std::optional<QList<Service>> currentServices(QString *reason)
{
    QList<ServiceMapEntry> map;
    QFile file(QDir(stateFolder()).filePath(QStringLiteral("service-map.json")));
    // A missing map file is no error: every field link then gets a generated name, in link order.
    if (file.exists()) {
        if (!file.open(QIODevice::ReadOnly)) {
            *reason = QStringLiteral("cannot read %1").arg(file.fileName());
            return std::nullopt;
        }
        QString why;
        const auto decoded = serviceMapFromJson(file.readAll(), &why);
        if (!decoded) {
            *reason = QStringLiteral("%1: %2").arg(file.fileName(), why);
            return std::nullopt;
        }
        map = *decoded;
    }
    return servicesFor(readLinks(), map);
}

} // namespace standin
