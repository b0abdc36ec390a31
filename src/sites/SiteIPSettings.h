#pragma once

#include <QMetaType>
#include <QString>

// This Mac's address on one network, as typed on the save-to-site sheet.
struct SiteIPSettings {
    QString address;
    QString subnetMask;
    QString router;

    bool operator==(const SiteIPSettings &) const = default;
};

Q_DECLARE_METATYPE(SiteIPSettings)
