#pragma once

#include "rescue/InternetCheck.h"

#include <QByteArray>
#include <QString>

// The captive-portal check of the Wi-Fi link: one plain HTTP/1.0 request for
// /hotspot-detect.html to the probe endpoint, on a socket pinned to the link
// before it connects (so it never leaves through Ethernet, whatever the
// default route), with no proxy. True when the reply holds
// "<BODY>Success</BODY>" or "Success</TITLE>"; false for anything else: a
// login page, a refused or failed connection, a reply that grows past 64 KiB
// without a marker, or no answer 5.0 s after the start.
class WiFiInternetCheck final : public InternetCheck {
public:
    struct Endpoint {
        QString host; // a name or an address; also the Host header
        quint16 port = 80;
    };

    static constexpr int deadlineMs = 5000;
    static constexpr qsizetype receiveSize = 8192;
    static constexpr qsizetype maxReplyBytes = 64 * 1024;

    // The product's probe endpoint, fixed when it is built.
    static Endpoint defaultEndpoint();

    explicit WiFiInternetCheck(Endpoint endpoint = defaultEndpoint());

    void isOnline(const QString &interfaceName, QObject *context, std::function<void(bool)> done) override;

    // The request's bytes for a host.
    static QByteArray request(const QString &host);
    // Whether a marker ends within the new bytes of a reply that has grown
    // from `before` bytes; only those bytes and the few before them are
    // searched.
    static bool holdsMarker(const QByteArray &reply, qsizetype before);

private:
    Endpoint m_endpoint;
};
