#pragma once

#include <QString>

namespace platform {

// Maps the Mac tool paths the system uses to this host: to our stand-in when
// one is installed under the stand-in root, otherwise to the path itself.
class HostPaths {
public:
    // host/ beside the executable when present (an installed app), else the
    // build tree's build/host.
    static QString defaultRoot();

    explicit HostPaths(QString root = defaultRoot());

    const QString &root() const { return m_root; }
    QString resolveTool(const QString &macPath) const;

private:
    QString m_root;
};

} // namespace platform
