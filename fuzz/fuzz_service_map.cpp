// The network-setup stand-in's service map (service-map.json).
// Invariant: every service of an accepted map reads back from the stand-in's
// -listnetworkserviceorder and -listallhardwareports, through the app's own
// readers, as the very service the stand-in made: same name, port and device,
// no two services of one name.

#include "FuzzSupport.h"

#include "NetworkSetupText.h"
#include "ServiceMap.h"
#include "live-state/NetworkReaders.h"
#include "network-config/NetworkSetupReader.h"

#include <QSet>

namespace {

standin::Link link(const QString &name, bool wireless)
{
    standin::Link l;
    l.name = name;
    l.hardwareType = 1;
    l.hardwareAddress = QStringLiteral("ac:de:48:00:11:22");
    l.wireless = wireless;
    l.fieldLink = true;
    return l;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    QString reason;
    const std::optional<QList<standin::ServiceMapEntry>> map
        = standin::serviceMapFromJson(fuzz::bytes(data, size), &reason);
    if (!map) {
        FUZZ_CHECK(!reason.isEmpty());
        return 0;
    }
    static const QList<standin::Link> links{link(QStringLiteral("en0"), true), link(QStringLiteral("en5"), false),
                                            link(QStringLiteral("en7"), false), link(QStringLiteral("en8"), false)};
    const QList<standin::Service> services = standin::servicesFor(links, *map);
    FUZZ_CHECK(services.size() == links.size());

    QSet<QString> names;
    for (const standin::Service &service : services)
        names.insert(service.name);
    FUZZ_CHECK(names.size() == services.size());

    const QList<NetworkService> read = NetworkSetupReader::parseServices(standin::formatServiceOrder(services));
    FUZZ_CHECK(read.size() == services.size());
    for (qsizetype i = 0; i < read.size(); ++i) {
        FUZZ_CHECK(read[i].name == services[i].name);
        FUZZ_CHECK(read[i].hardwarePort == services[i].port);
        FUZZ_CHECK(read[i].device == services[i].device);
    }
    const NetworkReaders::PortMap ports = NetworkReaders::parseHardwarePorts(standin::formatHardwarePorts(services));
    for (const standin::Service &service : services)
        FUZZ_CHECK(ports.value(service.device) == service.port);
    return 0;
}
