#include "UserDefaults.h"

#include "LegacyIniReader.h"
#include "PreferencesFormat.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace platform {

QString setAsideKey(const QString &key, qint64 unixSeconds, const std::function<bool(const QString &)> &taken)
{
    const QString base = key + QLatin1String(".unreadable-") + QString::number(unixSeconds);
    QString name = base;
    for (int n = 2; taken(name); ++n)
        name = base + QLatin1Char('-') + QString::number(n);
    return name;
}

QString SettingsUserDefaults::userFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QLatin1String("/Corvane/Sonvale.") + QLatin1String(PreferencesFormat::extension);
}

QString SettingsUserDefaults::userLegacyIniPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QLatin1String("/Corvane/Sonvale.ini");
}

SettingsUserDefaults::SettingsUserDefaults()
    : SettingsUserDefaults(userFilePath(), userLegacyIniPath())
{
}

SettingsUserDefaults::SettingsUserDefaults(const QString &filePath, const QString &legacyIniPath)
{
    const bool fresh = !QFileInfo::exists(filePath);
    // One file only: QSettings' fallbacks would read other files too.
    m_settings = std::make_unique<QSettings>(filePath, PreferencesFormat::format());
    if (fresh && !legacyIniPath.isEmpty() && QFileInfo::exists(legacyIniPath))
        importLegacyIni(legacyIniPath);
}

SettingsUserDefaults::~SettingsUserDefaults() = default;

void SettingsUserDefaults::importLegacyIni(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return; // left for a later start
    const QSettings::SettingsMap values = readLegacyIni(file.readAll(), QDateTime::currentSecsSinceEpoch());
    // Should this write fail, the values are still here for this run, and
    // the next start, finding no file, reads the ini file again.
    write([&](QSettings &settings) {
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            settings.setValue(it.key(), it.value());
    });
}

bool SettingsUserDefaults::write(const std::function<void(QSettings &)> &change)
{
    // QSettings::status() keeps the first error an object ever met, so each
    // write gets an object of its own. It shares the loaded file, and any
    // change an earlier write could not store, with m_settings.
    QSettings writer(m_settings->fileName(), PreferencesFormat::format());
    change(writer);
    writer.sync();
    return writer.status() == QSettings::NoError;
}

QString SettingsUserDefaults::fileName() const
{
    return m_settings->fileName();
}

QVariant SettingsUserDefaults::value(const QString &key) const
{
    return m_settings->value(key);
}

bool SettingsUserDefaults::contains(const QString &key) const
{
    return m_settings->contains(key);
}

bool SettingsUserDefaults::setValue(const QString &key, const QVariant &value)
{
    const std::optional<QVariant> stored = PreferencesFormat::storedForm(value);
    if (!stored || key.isEmpty())
        return false;
    return write([&](QSettings &settings) { settings.setValue(key, *stored); });
}

bool SettingsUserDefaults::remove(const QString &key)
{
    return write([&](QSettings &settings) { settings.remove(key); });
}

std::shared_ptr<UserDefaults> standardUserDefaults()
{
    static const std::shared_ptr<UserDefaults> defaults = std::make_shared<SettingsUserDefaults>();
    return defaults;
}

} // namespace platform
