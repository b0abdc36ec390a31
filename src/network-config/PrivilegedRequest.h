#pragma once

#include "network-config/NetworkService.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The requests the privileged helper accepts: the network setup tool with one
// of its three change verbs, for a listed service, with canonical dotted quads
// that pass the app's own static-address rules.
// Requests and replies travel as one line of compact JSON each.
class PrivilegedRequest {
public:
    // Longest line either end accepts; a longer one ends the connection.
    static constexpr qsizetype maxRequestLine = 4096;
    static constexpr qsizetype maxReplyLine = 16384;
    // Tool output carried back in a reply (it is only drained, never shown).
    static constexpr qsizetype maxReplyOutput = 4096;

    // The reason a request (tool path, then its arguments) is refused, or none.
    static std::optional<QString> refusal(const QStringList &request, const QList<NetworkService> &services);

    static QByteArray encodeRequest(const QStringList &request);
    static std::optional<QStringList> decodeRequest(const QByteArray &line);

    struct Reply {
        int status = 0;   // 0 when the tool ran, else an authorization status
        int exitCode = -1;
        QByteArray output;
    };
    static QByteArray encodeReply(const Reply &reply);
    static std::optional<Reply> decodeReply(const QByteArray &line);
};
