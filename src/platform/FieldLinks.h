#pragma once

#include <QString>

#include <memory>

namespace platform {

// The machine's Ethernet and Wi-Fi links: the ones a field engineer plugs
// into a venue's network. A link belongs to them when its name is "en" plus
// digits (the lab names its veth links so), or when sysfs shows a physical
// Ethernet or Wi-Fi link. Bridges, veth, tun/tap, ifb, dummy, bonds, VLANs,
// WireGuard and container links never do unless they carry such a name.
// No other code decides this from a name.
class FieldLinks {
public:
    enum class Kind { none, ethernet, wifi };

    virtual ~FieldLinks() = default;
    virtual Kind kind(const QString &linkName) const = 0;

    bool isFieldLink(const QString &linkName) const { return kind(linkName) != Kind::none; }
    bool isWiFi(const QString &linkName) const { return kind(linkName) == Kind::wifi; }

    // "en" followed by one or more ASCII digits, nothing else.
    static bool hasFieldName(const QString &linkName);

    // A name safe to hand to a tool or write into a script or rule: 1-15
    // characters (the kernel's limit) of ASCII letters, digits, "_", "." and
    // "-", not starting with "-" or ".".
    static bool isPlainName(const QString &linkName);
};

// Reads /sys/class/net (or a fake tree of the same shape in tests): a link
// is physical when <root>/<name>/device exists and <root>/<name>/type is 1;
// it is Wi-Fi when <root>/<name>/wireless or <root>/<name>/phy80211 exists.
class SysfsFieldLinks final : public FieldLinks {
public:
    explicit SysfsFieldLinks(QString sysfsRoot = QStringLiteral("/sys/class/net"));
    Kind kind(const QString &linkName) const override;

private:
    QString m_root;
};

std::shared_ptr<FieldLinks> defaultFieldLinks();

} // namespace platform
