#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace platform {

// One file to write: where, and its whole content.
struct FileContents {
    QString path;
    QByteArray bytes;
};

// Writes files so that a reader sees either all the old ones or all the new
// ones. Each file is first written in full to a temporary beside its
// destination, every write's byte count checked, then synced (a full disk
// or the file-size limit fails here, not later). Only when all are written are they
// renamed into place; should a rename fail, the files already replaced get
// their previous content back (or are removed if there was none). The
// destination folders must exist. New files are readable by everyone and
// writable by the owner. Returns the reason on failure, with nothing
// changed; none on success.
std::optional<QString> replaceFiles(const QList<FileContents> &files);

// The same for one file.
inline std::optional<QString> writeFileAtomically(const QString &path, const QByteArray &bytes)
{
    return replaceFiles({FileContents{path, bytes}});
}

} // namespace platform
