#pragma once

#include <QString>

namespace platform {

// Maps the Mac tool paths the system uses to this host: to our stand-in when
// one is installed under the host-tools root, otherwise to the path itself.
class HostPaths {
public:
    // Root of the stand-in tree (build/host in a build tree).
    static QString hostRoot();
    // Tests may point the root elsewhere; an empty text restores the default.
    static void setHostRoot(const QString &root);

    static QString resolveTool(const QString &macPath);
};

} // namespace platform
