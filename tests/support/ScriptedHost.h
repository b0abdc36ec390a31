#pragma once

// A throw-away host-tools root holding small shell scripts in place of the
// tools, for tests that run the real ProcessToolRunner.

#include "platform/HostPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

namespace fakes {

class ScriptedHost {
public:
    platform::HostPaths paths() const { return platform::HostPaths(m_root.path()); }

    void add(const QString &macPath, const QByteArray &body)
    {
        const QString path = m_root.path() + macPath;
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n" + body + "\n");
        file.close();
        QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    QString file(const QString &name) const { return m_root.filePath(name); }

private:
    QTemporaryDir m_root;
};

} // namespace fakes
