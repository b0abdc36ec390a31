#pragma once

#include <QString>
#include <QVariant>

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

// QSettings-backed defaults. With no path, the user's own settings file for
// the "Corvane" organisation; tests pass a temporary file.
class SettingsUserDefaults final : public UserDefaults {
public:
    SettingsUserDefaults();
    explicit SettingsUserDefaults(const QString &filePath);
    ~SettingsUserDefaults() override;

    QVariant value(const QString &key) const override;
    bool contains(const QString &key) const override;
    bool setValue(const QString &key, const QVariant &value) override;
    bool remove(const QString &key) override;

private:
    bool flush();
    std::unique_ptr<QSettings> m_settings;
};

// The application's standard defaults.
std::shared_ptr<UserDefaults> standardUserDefaults();

} // namespace platform
