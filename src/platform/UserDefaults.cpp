#include "UserDefaults.h"

#include <QSettings>

namespace platform {

// QSettings keys treat "/" as a group separator and "\" specially; our keys
// ("Corvane.Sites.v1") use neither, so they are stored as they are.

SettingsUserDefaults::SettingsUserDefaults()
    : m_settings(std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                             QStringLiteral("Corvane"), QStringLiteral("Sonvale")))
{
}

SettingsUserDefaults::SettingsUserDefaults(const QString &filePath)
    : m_settings(std::make_unique<QSettings>(filePath, QSettings::IniFormat))
{
}

SettingsUserDefaults::~SettingsUserDefaults() = default;

QVariant SettingsUserDefaults::value(const QString &key) const
{
    return m_settings->value(key);
}

bool SettingsUserDefaults::contains(const QString &key) const
{
    return m_settings->contains(key);
}

bool SettingsUserDefaults::flush()
{
    m_settings->sync();
    return m_settings->status() == QSettings::NoError;
}

bool SettingsUserDefaults::setValue(const QString &key, const QVariant &value)
{
    m_settings->setValue(key, value);
    return flush();
}

bool SettingsUserDefaults::remove(const QString &key)
{
    m_settings->remove(key);
    return flush();
}

std::shared_ptr<UserDefaults> standardUserDefaults()
{
    static const std::shared_ptr<UserDefaults> defaults = std::make_shared<SettingsUserDefaults>();
    return defaults;
}

} // namespace platform
