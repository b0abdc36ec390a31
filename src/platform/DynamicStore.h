#pragma once

#include <QString>
#include <QVariantMap>

#include <memory>
#include <optional>

namespace platform {

// The system's live IPv4 state as key-value dictionaries, shaped like the
// Mac's dynamic store: the key "State:/Network/Global/IPv4" holds
// "PrimaryInterface" and "Router"; "State:/Network/Interface/<name>/IPv4"
// holds that interface's "Router".
class DynamicStore {
public:
    virtual ~DynamicStore() = default;
    // The dictionary stored under key, or absent.
    virtual std::optional<QVariantMap> value(const QString &key) const = 0;
};

// Linux: derived from the routing table (/proc/net/route). The primary
// interface and router come from the lowest-metric default route; an
// interface's router from the lowest-metric default route through it.
class RouteTableDynamicStore final : public DynamicStore {
public:
    explicit RouteTableDynamicStore(QString routeTablePath = QStringLiteral("/proc/net/route"));
    std::optional<QVariantMap> value(const QString &key) const override;

private:
    QString m_routeTablePath;
};

std::shared_ptr<DynamicStore> defaultDynamicStore();

} // namespace platform
