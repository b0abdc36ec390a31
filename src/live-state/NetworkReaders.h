#pragma once

#include "live-state/NetworkInterface.h"

#include "platform/DynamicStore.h"
#include "platform/FieldLinks.h"
#include "platform/InterfaceAddresses.h"
#include "platform/ToolRunner.h"
#include "platform/WifiInfo.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

// The network monitor's readers of the system's state. They never fail
// outward: what cannot be told comes back empty or absent.
class NetworkReaders {
public:
    using PortMap = QHash<QString, QString>; // device name -> hardware port

    struct GlobalIPv4State {
        std::optional<QString> interface;
        std::optional<QString> gateway;
        bool operator==(const GlobalIPv4State &) const = default;
    };

    // Tools run by the readers get this long before they count as failed
    // (they normally answer in a few milliseconds).
    static constexpr int toolTimeoutMs = 2000;

    explicit NetworkReaders(std::shared_ptr<platform::ToolRunner> runner = platform::defaultToolRunner(),
                            std::shared_ptr<platform::InterfaceAddressSource> addresses
                            = platform::defaultInterfaceAddresses(),
                            std::shared_ptr<platform::DynamicStore> store = platform::defaultDynamicStore(),
                            std::shared_ptr<platform::WifiInfo> wifi = platform::defaultWifiInfo(),
                            std::shared_ptr<platform::FieldLinks> links = platform::defaultFieldLinks());

    QList<NetworkInterface> readIPv4Interfaces(const PortMap &hardwarePorts) const;
    GlobalIPv4State readGlobalIPv4State() const;
    std::optional<QString> readInterfaceGateway(const QString &name) const;
    std::optional<QString> readSSID(const QString &interfaceName, const std::optional<QString> &hardwarePort) const;
    // timedOut, when given, tells whether either tool had to be killed.
    PortMap readHardwarePorts(bool *timedOut = nullptr) const;
    PortMap inferTransportFromMedia(bool *timedOut = nullptr) const;

    // Parsers of the two tools' output, exposed for fixture tests.
    static PortMap parseHardwarePorts(const QString &text);
    // Media lines under the header of a field link.
    static PortMap parseMediaTransport(const QString &text, const platform::FieldLinks &links);
    // Set bits of the readable octets of a dotted netmask.
    static int prefixLength(const QString &netmask);
    // File-browser order of names: case-insensitive, digits by value (en2 < en10).
    static int compareNames(const QString &a, const QString &b);
    // Wired first, then by name in the file browser's order (en2 before en10).
    // Every listed interface is a field link, so wired means not Wi-Fi.
    static void sortInterfaces(QList<NetworkInterface> &interfaces);

private:
    std::shared_ptr<platform::ToolRunner> m_runner;
    std::shared_ptr<platform::InterfaceAddressSource> m_addresses;
    std::shared_ptr<platform::DynamicStore> m_store;
    std::shared_ptr<platform::WifiInfo> m_wifi;
    std::shared_ptr<platform::FieldLinks> m_links;
};
