/*
 * Supplies fakes for the platform interfaces, each answering from public containers that tests
 * fill in. FakeToolRunner records each call and answers from a script keyed by program and exact
 * argument list; it passes unscripted calls to an optional fallback runner. It is the only one
 * here that locks. The map-backed lookups (link counters, dynamic store, Wi-Fi names) return
 * std::nullopt for a key that is absent, so a missing entry reads as absent rather than empty.
 */
#pragma once

// Scriptable stand-ins for the platform layer, shared by the tests.

#include "platform/DynamicStore.h"
#include "platform/FieldLinks.h"
#include "platform/InterfaceAddresses.h"
#include "platform/LinkCounters.h"
#include "platform/SystemInfo.h"
#include "platform/ToolRunner.h"
#include "platform/WifiInfo.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QStringList>

#include <mutex>

namespace fakes {

// A tool run that started and ended with this status and output.
inline platform::ToolResult toolResult(int exitCode, const QByteArray &out = {}, const QByteArray &err = {})
{
    platform::ToolResult r;
    r.started = true;
    r.exitCode = exitCode;
    r.standardOutput = out;
    r.standardError = err;
    return r;
}

// Answers tool runs from a script keyed by program + arguments and records
// every call. Unscripted calls report a tool that could not be started.
class FakeToolRunner final : public platform::ToolRunner {
public:
    struct Call {
        QString program;
        QStringList arguments;
        int timeoutMs = 0;
    };

    // A later script for the same program and arguments replaces the earlier one.
    void script(const QString &program, const QStringList &arguments, platform::ToolResult result)
    {
        std::lock_guard lock(m_mutex);
        m_script.insert(key(program, arguments), result);
    }
    void scriptOutput(const QString &program, const QStringList &arguments, const QByteArray &output, int exitCode = 0)
    {
        platform::ToolResult result;
        result.started = true;
        result.exitCode = exitCode;
        result.standardOutput = output;
        script(program, arguments, result);
    }
    // The call is recorded before lookup, so calls answered by the fallback are counted too. The
    // fallback is copied out under the lock and run after it is released, so it can call back into
    // this runner without deadlocking on the non-recursive mutex.
    platform::ToolResult run(const QString &program, const QStringList &arguments, int timeoutMs) override
    {
        std::shared_ptr<platform::ToolRunner> next;
        {
            std::lock_guard lock(m_mutex);
            m_calls.append({program, arguments, timeoutMs});
            const auto it = m_script.constFind(key(program, arguments));
            if (it != m_script.constEnd() || !fallback)
                return it != m_script.constEnd() ? *it : platform::ToolResult();
            next = fallback;
        }
        return next->run(program, arguments, timeoutMs);
    }

    // Answers the calls no script covers, when set.
    std::shared_ptr<platform::ToolRunner> fallback;
    QList<Call> calls() const
    {
        std::lock_guard lock(m_mutex);
        return m_calls;
    }
    // Counts by program only, whatever the arguments; each matching comparison adds 1.
    int callCount(const QString &program) const
    {
        std::lock_guard lock(m_mutex);
        int n = 0;
        for (const Call &call : m_calls)
            n += call.program == program;
        return n;
    }
    void clearCalls()
    {
        std::lock_guard lock(m_mutex);
        m_calls.clear();
    }

private:
    // NUL separators keep {"a b"} and {"a", "b"} apart, which a join on spaces would merge.
    static QString key(const QString &program, const QStringList &arguments)
    {
        return program + QChar(0) + arguments.join(QChar(0));
    }
    mutable std::mutex m_mutex;
    QHash<QString, platform::ToolResult> m_script;
    QList<Call> m_calls;
};

class FakeInterfaceAddresses final : public platform::InterfaceAddressSource {
public:
    QList<platform::InterfaceAddressEntry> entries() const override { return list; }
    QList<platform::InterfaceAddressEntry> list;
};

// Link counters by link name; a link not listed has no link-level entry.
class FakeLinkCounters final : public platform::LinkCounterSource {
public:
    // A listed link returns its counters even when they are all zero; only an unlisted link gives
    // std::nullopt.
    std::optional<platform::LinkErrorCounters> counters(const QString &linkName) const override
    {
        if (!values.contains(linkName))
            return std::nullopt;
        return values.value(linkName);
    }
    QHash<QString, platform::LinkErrorCounters> values;
};

class FakeDynamicStore final : public platform::DynamicStore {
public:
    std::optional<QVariantMap> value(const QString &key) const override
    {
        if (!values.contains(key))
            return std::nullopt;
        return values.value(key);
    }
    QMap<QString, QVariantMap> values;
};

class FakeWifiInfo final : public platform::WifiInfo {
public:
    // asked is mutable so this const lookup can record every interface asked about, listed or not.
    std::optional<QString> ssid(const QString &interfaceName) const override
    {
        asked.append(interfaceName);
        if (!names.contains(interfaceName))
            return std::nullopt;
        return names.value(interfaceName);
    }
    QHash<QString, QString> names;
    mutable QStringList asked;
};

class FakeSystemInfo final : public platform::SystemInfo {
public:
    std::optional<QString> appShortVersion() const override { return shortVersion; }
    std::optional<QString> appBuild() const override { return build; }
    QString osVersionString() const override { return osVersion; }
    QString hardwareModel() const override { return model; }

    // Both version fields can be set to std::nullopt to test a bundle without version values.
    std::optional<QString> shortVersion = QStringLiteral("1.2");
    std::optional<QString> build = QStringLiteral("45");
    QString osVersion = QStringLiteral("Debian GNU/Linux 12 (bookworm)");
    QString model = QStringLiteral("Standard PC");
};

// Field links by name: "en" plus digits are wired unless listed otherwise;
// any other name is a field link only when listed.
class FakeFieldLinks final : public platform::FieldLinks {
public:
    // An entry in kinds overrides the name test in either direction; otherwise hasFieldName
    // decides between ethernet and none.
    Kind kind(const QString &linkName) const override
    {
        if (kinds.contains(linkName))
            return kinds.value(linkName);
        return hasFieldName(linkName) ? Kind::ethernet : Kind::none;
    }
    QHash<QString, Kind> kinds;
};

} // namespace fakes
