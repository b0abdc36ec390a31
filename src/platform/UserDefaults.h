#pragma once

#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

class QSettings;

namespace platform {

// Persistent key-value store for remembered choices and stored data.
// Bytes stay bytes and strings stay strings.
class UserDefaults {
public:
    virtual ~UserDefaults() = default;
    virtual QVariant value(const QString &key) const = 0; // invalid when absent
    virtual bool contains(const QString &key) const = 0;
    // Both return whether the change reached persistent storage.
    virtual bool setValue(const QString &key, const QVariant &value) = 0;
    virtual bool remove(const QString &key) = 0;
};

// Where an unreadable value of `key` is copied aside: key + ".unreadable-" +
// the Unix time in whole seconds; "-2", "-3", ... follow while that name is
// taken, so no earlier copy is ever replaced.
QString setAsideKey(const QString &key, qint64 unixSeconds, const std::function<bool(const QString &)> &taken);

// Defaults kept in a file of our own format (PreferencesFormat.h). Values
// are text or bytes; numbers and booleans are kept as their text; anything
// else is refused. With no path, the user's own file, Corvane/Sonvale.prefs
// in the XDG config folder. When the file does not exist yet, the Qt ini
// file the defaults were kept in before (Corvane/Sonvale.ini beside it) is
// read once into it; the ini file itself is left as it is.
class SettingsUserDefaults final : public UserDefaults {
public:
    SettingsUserDefaults();
    explicit SettingsUserDefaults(const QString &filePath, const QString &legacyIniPath = QString());
    ~SettingsUserDefaults() override;

    QVariant value(const QString &key) const override;
    bool contains(const QString &key) const override;
    bool setValue(const QString &key, const QVariant &value) override;
    bool remove(const QString &key) override;

    QString fileName() const;
    // The file the user's defaults are kept in, and the one they were kept in before.
    static QString userFilePath();
    static QString userLegacyIniPath();

private:
    void importLegacyIni(const QString &path);
    bool write(const std::function<void(QSettings &)> &change);
    std::unique_ptr<QSettings> m_settings;
};

// The application's standard defaults.
std::shared_ptr<UserDefaults> standardUserDefaults();

} // namespace platform
