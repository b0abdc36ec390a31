#pragma once

#include "tools/CableCheckError.h"
#include "tools/CableCheckResult.h"

#include "platform/FieldLinks.h"
#include "platform/LinkCounters.h"
#include "platform/ToolRunner.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// Checks one Ethernet link on request: runs the interface tool for it, reads
// its media and status lines and its error counters, and publishes the
// counters relative to a baseline taken at the link's first check. It only
// observes; it changes no settings. Used on the GUI thread.
//
// The static operations hold no state of the service and may be called from
// anywhere (the Sites workspace asks hasActiveLink to find a live wired
// service).
class CableCheckService : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;
    using Counters = platform::LinkErrorCounters;

    static constexpr const char *toolPath = "/sbin/ifconfig";
    // The check runs on the GUI thread every 2 s; a tool that has not
    // answered by then is killed and the adapter counts as gone.
    static constexpr int toolTimeoutMs = 3000;

    // The tool's standard output, or the error that stopped it.
    struct ToolOutput {
        std::optional<QString> output;
        CableCheckError error;
        bool ok() const { return output.has_value(); }
    };

    explicit CableCheckService(std::shared_ptr<platform::ToolRunner> tools = platform::defaultToolRunner(),
                               std::shared_ptr<platform::FieldLinks> links = platform::defaultFieldLinks(),
                               std::shared_ptr<platform::LinkCounterSource> counters
                               = platform::defaultLinkCounters(),
                               Clock clock = {}, QObject *parent = nullptr);

    const std::optional<CableCheckResult> &result() const { return m_result; }
    const std::optional<QString> &errorMessage() const { return m_errorMessage; }

    // Counter values at the first successful check of each link since its
    // last reset, by link name. Kept in memory only.
    const QHash<QString, Counters> &baselines() const { return m_baselines; }
    QHash<QString, Counters> &baselines() { return m_baselines; }

    // One check of the named link, run at once on the calling thread; the
    // outcome is published in result and errorMessage.
    void check(const QString &interfaceName);
    // Forgets the link's baseline and checks it again, so its counters
    // start from 0.
    void resetErrorCount(const QString &interfaceName);
    // No result and no message (nothing is chosen).
    void clear();

    // Whether the link reports an active link; false on any failure.
    static bool hasActiveLink(const QString &interfaceName, platform::ToolRunner &tools,
                              const platform::FieldLinks &links);
    // Runs "/sbin/ifconfig <name>". Exit 0 gives its output (empty when not
    // UTF-8); anything else gives its trimmed error output, or "Could not
    // inspect the Ethernet adapter.".
    static ToolOutput runIfconfig(const QString &interfaceName, platform::ToolRunner &tools);
    // The value after the prefix on the first line (blanks trimmed) that
    // begins with it, trimmed; absent when no line does.
    static std::optional<QString> lineValue(const QString &prefix, const QString &text);
    // The link's counters now; all 0 when they cannot be read.
    static Counters readCounters(const QString &interfaceName, const platform::LinkCounterSource &counters);
    static QString speedDescription(const QString &media);
    static QString duplexDescription(const QString &media);

signals:
    void resultChanged();
    void errorMessageChanged();

private:
    void publish(std::optional<CableCheckResult> result, std::optional<QString> errorMessage);

    std::shared_ptr<platform::ToolRunner> m_tools;
    std::shared_ptr<platform::FieldLinks> m_links;
    std::shared_ptr<platform::LinkCounterSource> m_counters;
    Clock m_clock;
    std::optional<CableCheckResult> m_result;
    std::optional<QString> m_errorMessage;
    QHash<QString, Counters> m_baselines;
};
