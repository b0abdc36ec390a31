#pragma once

#include "platform/ProgramRunner.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

// Where a workbook's parts come from.
class WorkbookArchive {
public:
    struct Output {
        enum class Status {
            ok,
            failed,     // the archive or part could not be read, or its output passed the cap
            notStarted, // the archive tool could not be started
        };
        Status status = Status::failed;
        QByteArray data;
        QString reason; // why the tool could not be started

        bool ok() const { return status == Status::ok; }
    };

    virtual ~WorkbookArchive() = default;
    // The part names, one a line, in the archive's order.
    virtual Output listing(qint64 limit) const = 0;
    // One part's bytes. Safe to call from several threads at once.
    virtual Output part(const QString &name, qint64 limit) const = 0;
};

// A workbook file read with /usr/bin/unzip. The file is handed to the tool
// as its standard input and named /dev/stdin, so no character of its name
// can be taken as a pattern or an option, and a missing file is never
// replaced by another. The tool runs in a session of its own (an encrypted
// part cannot make it wait for a password on the terminal), without the
// environment variables that change its options, and is stopped after 15 s.
class UnzipArchive final : public WorkbookArchive {
public:
    static inline const QString toolPath = QStringLiteral("/usr/bin/unzip");

    UnzipArchive(QString path, platform::ProgramRunner run);

    Output listing(qint64 limit) const override;
    Output part(const QString &name, qint64 limit) const override;

private:
    Output run(const QStringList &arguments, qint64 limit) const;

    QString m_path;
    platform::ProgramRunner m_run;
};

// A workbook held in memory, part by part (tests, fuzzing). A name listed
// twice is extracted as both parts one after the other, as the tool does.
class MemoryArchive final : public WorkbookArchive {
public:
    explicit MemoryArchive(QList<QPair<QString, QByteArray>> parts) : m_parts(std::move(parts)) { }

    Output listing(qint64 limit) const override;
    Output part(const QString &name, qint64 limit) const override;

private:
    QList<QPair<QString, QByteArray>> m_parts;
};
