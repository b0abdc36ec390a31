#pragma once

#include <QString>

namespace platform {

// Maps the Mac paths the system uses to this host. A tool path maps to our
// stand-in when one is installed under the host-tools root, otherwise to
// itself; system files map into the host state folder.
class HostPaths {
public:
    // Root of the stand-in tree (build/host in a build tree).
    static QString hostRoot();
    // Tests may point the root elsewhere; an empty text restores the default.
    static void setHostRoot(const QString &root);

    static QString resolveTool(const QString &macPath);
    static QString resolveSystemFile(const QString &macPath);
};

} // namespace platform
