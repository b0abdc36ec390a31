#pragma once

#include "network-config/ConfigurationError.h"
#include "network-config/NetworkService.h"
#include "network-config/NetworkSnapshot.h"
#include "platform/ToolRunner.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// A value or the error that stopped it.
template <typename T>
struct ReadResult {
    std::optional<T> value;
    ConfigurationError error;

    bool ok() const { return value.has_value(); }
    static ReadResult failure(const ConfigurationError &e) { return {std::nullopt, e}; }
};

// The read path of network configuration: runs the network setup tool as the
// user and parses the service list and one service's IPv4 settings. Holds no
// state beyond its runner; safe to use from any thread.
class NetworkSetupReader {
public:
    static constexpr const char *toolPath = "/usr/sbin/networksetup";

    explicit NetworkSetupReader(std::shared_ptr<platform::ToolRunner> runner = platform::defaultToolRunner());

    // Standard output of a successful run (untrimmed, "" when not UTF-8), or
    // the tool's trimmed error output / "networksetup failed".
    ReadResult<QString> runReadOnly(const QStringList &arguments) const;
    ReadResult<QList<NetworkService>> readServices() const;
    // -getinfo, then (only when that worked) -getdnsservers.
    ReadResult<NetworkSnapshot> readSnapshot(const QString &service) const;

    static QList<NetworkService> parseServices(const QString &output);
    static NetworkSnapshot parseSnapshot(const QString &service, const QString &info, const QString &dns);
    // Lines at every line or paragraph break, untrimmed, empty ones kept.
    static QStringList splitLines(const QString &text);

private:
    std::shared_ptr<platform::ToolRunner> m_runner;
};
