// corvane-network-helper: started as root through pkexec by the app's
// authorisation layer (see serveNetworkHelper). It runs only the installed
// network-setup stand-in, from the path compiled in here, and exits when its
// input ends (the rights were freed or the app quit).

#include "network-config/NetworkHelper.h"

#include <QCoreApplication>

#include <csignal>
#include <cstdlib>
#include <unistd.h>

int main(int argc, char **argv)
{
    std::signal(SIGPIPE, SIG_IGN);
    if (geteuid() != 0)
        return 1;
    // The stand-in finds iproute2 and udhcpc on a fixed search path.
    ::setenv("PATH", "/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin", 1);
    QCoreApplication app(argc, argv);
    return serveNetworkHelper(STDIN_FILENO, QStringLiteral(SONVALE_INSTALLED_NETWORKSETUP), QStringLiteral("/"));
}
