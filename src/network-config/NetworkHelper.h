#pragma once

#include <QString>

// The privileged helper's loop: reads one JSON request per line from the
// socket, runs only the network-setup stand-in at standInPath (after checking
// it from trustedFrom down, see platform::TrustedProgram) with a checked
// change for a listed service, and answers one JSON line per request. Says
// "ready" first; returns when the input ends or a line is too long.
int serveNetworkHelper(int socket, const QString &standInPath, const QString &trustedFrom);
