#pragma once

#include "platform/FieldLinks.h"

#include <QList>
#include <QMetaType>
#include <QString>

// One network service as the network setup tool lists it. The name is the
// service's identity: it selects it, names it in commands and keys its rollback.
struct NetworkService {
    QString name;
    QString hardwarePort;
    QString device;

    QString id() const { return name; }

    // A wired service: a field link that is not Wi-Fi, whose name and port
    // mention no wireless or phone port.
    bool isEthernet(const platform::FieldLinks &links) const;

    bool operator==(const NetworkService &) const = default;
};

size_t qHash(const NetworkService &service, size_t seed = 0);

Q_DECLARE_METATYPE(NetworkService)
