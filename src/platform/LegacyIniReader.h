#pragma once

#include <QByteArrayView>
#include <QSettings>

namespace platform {

// Reads the Qt ini file the user defaults were kept in before they had a
// format of their own, without ever building a Qt variant from it: plain
// texts (with Qt's quoting and escapes) and "@ByteArray(...)" values are
// taken; a value Qt would have read as anything else (a list, or
// "@Variant(...)", "@DateTime(...)", "@Rect(...)" and the like, which Qt
// deserialises and which can nest deep enough to crash it) is set aside as
// the exact bytes that stand after "=" on its line, under the key's
// unreadable name. Keys of sections other than [General] are "section/key",
// as QSettings names them; a line whose key does not read is set aside under
// the preferences file's own key.
QSettings::SettingsMap readLegacyIni(QByteArrayView data, qint64 unixSeconds);

} // namespace platform
