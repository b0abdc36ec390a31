#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QIODevice>
#include <QSettings>
#include <QString>
#include <QVariant>

#include <optional>

namespace platform {

// The file format of the user defaults, registered with QSettings. Every
// value is kept as text or as bytes, exactly as it was set; nothing in the
// file is ever turned into a Qt variant of another type. The layout is made
// to load a store of tens of megabytes in a few milliseconds:
//
//   Corvane preferences 1\n
//   t <byte count> <key>\n<UTF-8 text>\n
//   b <byte count> <key>\n<bytes>\n
//   ...
//
// Keys are UTF-8 with every byte outside "!".."~" and every "%" written as
// %XX. Entries are in key order.
//
// Reading never fails and never drops what it cannot take: an entry whose
// value does not read (text that is not UTF-8, a second entry of a key) is
// set aside as bytes under the key's unreadable name (setAsideKey), and
// whatever follows a broken entry, or a file that is not of this format at
// all, is set aside whole under "Corvane.Preferences".
class PreferencesFormat {
public:
    static constexpr const char *extension = "prefs";
    static inline const QString fileKey = QStringLiteral("Corvane.Preferences");

    // Registered on first use, once per process.
    static QSettings::Format format();

    // What a value is stored as: a QByteArray or a QString (numbers and
    // booleans become their text); none for anything else.
    static std::optional<QVariant> storedForm(const QVariant &value);

    static QByteArray encode(const QSettings::SettingsMap &values);
    // `unixSeconds` names the set-aside keys.
    static QSettings::SettingsMap decode(QByteArrayView data, qint64 unixSeconds);

    // Copies bytes aside under the first free unreadable name of `key`.
    static void setAside(QSettings::SettingsMap &values, const QString &key, const QByteArray &bytes,
                         qint64 unixSeconds);

    // The QSettings read and write functions. The write checks every byte
    // count and the final flush, so a full disk fails the save and QSettings
    // keeps the old file.
    static bool read(QIODevice &device, QSettings::SettingsMap &values);
    static bool write(QIODevice &device, const QSettings::SettingsMap &values);
};

} // namespace platform
