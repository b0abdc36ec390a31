// The privileged helper's loop as the lab test runs it: the same code as the
// installed helper, but the stand-in path and the folder its check starts
// from come from the environment, so the test can point it at a root-owned
// layout of its own. Built for tests only, never installed.

#include "network-config/NetworkHelper.h"

#include <QCoreApplication>

#include <csignal>
#include <unistd.h>

int main(int argc, char **argv)
{
    std::signal(SIGPIPE, SIG_IGN);
    QCoreApplication app(argc, argv);
    return serveNetworkHelper(STDIN_FILENO, qEnvironmentVariable("SONVALE_TEST_STANDIN"),
                              qEnvironmentVariable("SONVALE_TEST_TRUSTED_FROM"));
}
