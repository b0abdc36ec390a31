#pragma once

// A network setup tool kept in memory (answers the read commands, applies the
// change commands) and an authorisation whose statuses tests script.

#include "network-config/Authorization.h"
#include "network-config/NetworkSnapshot.h"
#include "platform/ToolRunner.h"

#include <QHash>
#include <QList>
#include <QSemaphore>
#include <QStringList>

#include <atomic>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

// One service as the fake tool reports it; modeLine is printed as-is as the first line of the
// -getinfo answer.
struct FakeServiceState {
    QString name;
    QString port;
    QString device;
    QString modeLine; // "DHCP Configuration", "Manual Configuration", "BOOTP Configuration"
    QString address;
    QString mask;
    QString router;
    QStringList dns;
};

class FakeNetworkSetup final : public platform::ToolRunner {
public:
    // Records every call's arguments, even for another program, which comes back not started; the
    // timeout is ignored.
    platform::ToolResult run(const QString &program, const QStringList &arguments, int) override
    {
        std::lock_guard lock(mutex);
        reads.append(arguments);
        platform::ToolResult result;
        result.started = program == QLatin1String("/usr/sbin/networksetup");
        if (!result.started)
            return result;
        // failing is keyed by the arguments joined with single spaces, e.g. {"-getinfo", "Wi-Fi"}
        // becomes "-getinfo Wi-Fi"; a match answers exit 1 with that standard error before any
        // other handling.
        const QString key = arguments.join(QLatin1Char(' '));
        if (failing.contains(key)) {
            result.exitCode = 1;
            result.standardError = failing.value(key);
            return result;
        }
        result.exitCode = 0;
        QString out;
        if (arguments.value(0) == QLatin1String("-listnetworkserviceorder")) {
            out = QStringLiteral("An asterisk (*) denotes that a network service is disabled.\n");
            // Services are numbered from 1 in list order: the second prints "(2) name", then its
            // port and device line, then a blank line.
            int n = 1;
            for (const FakeServiceState &s : services)
                out += QStringLiteral("(%1) %2\n(Hardware Port: %3, Device: %4)\n\n").arg(n++).arg(s.name, s.port, s.device);
        } else if (FakeServiceState *s = find(arguments.value(1))) {
            if (arguments.value(0) == QLatin1String("-getinfo")) {
                out = s->modeLine + QStringLiteral("\nIP address: %1\nSubnet mask: %2\nRouter: %3\nIPv6: Automatic\n")
                                        .arg(s->address, s->mask, s->router);
            } else if (arguments.value(0) == QLatin1String("-getdnsservers")) {
                // With no servers, the tool answers with a sentence naming the service, not with
                // empty output.
                out = s->dns.isEmpty() ? QStringLiteral("There aren't any DNS Servers set on %1.\n").arg(s->name)
                                       : s->dns.join(QLatin1Char('\n')) + QLatin1Char('\n');
            }
        } else {
            result.exitCode = 4;
            result.standardError = "** Error: The parameters were not valid.\n";
        }
        result.standardOutput = out.toUtf8();
        return result;
    }

    // What the tool does with a change command run as administrator.
    void change(const QStringList &arguments)
    {
        // An unknown service name leaves every state as it was.
        std::lock_guard lock(mutex);
        FakeServiceState *s = find(arguments.value(1));
        if (!s)
            return;
        const QString verb = arguments.value(0);
        if (verb == QLatin1String("-setmanual")) {
            s->modeLine = QStringLiteral("Manual Configuration");
            s->address = arguments.value(2);
            s->mask = arguments.value(3);
            // No router is reported as none, not as the 0.0.0.0 that was set.
            s->router = arguments.value(4) == QLatin1String("0.0.0.0") ? QString() : arguments.value(4);
        } else if (verb == QLatin1String("-setdhcp")) {
            s->modeLine = QStringLiteral("DHCP Configuration");
            s->address = QStringLiteral("192.0.2.77"); // a fresh lease
            s->mask = QStringLiteral("255.255.255.0");
            s->router = QStringLiteral("192.0.2.1");
        } else if (verb == QLatin1String("-setdnsservers")) {
            // Only the single word "Empty" clears the list, and not while dnsClearIgnored is set;
            // any other arguments from the third on become the new servers, in order.
            if (arguments.value(2) == QLatin1String("Empty")) {
                if (!dnsClearIgnored)
                    s->dns.clear();
            } else {
                s->dns = arguments.mid(2);
            }
        }
    }

    // Takes no lock itself; run, change and state call it while holding mutex, and the pointer is
    // into services.
    FakeServiceState *find(const QString &name)
    {
        for (FakeServiceState &s : services) {
            if (s.name == name)
                return &s;
        }
        return nullptr;
    }

    // Returns a copy, so the test can compare it after the lock is released.
    FakeServiceState state(const QString &name)
    {
        std::lock_guard lock(mutex);
        return *find(name);
    }

    std::recursive_mutex mutex;
    QList<FakeServiceState> services;
    QHash<QString, QByteArray> failing; // joined arguments -> standard error
    bool dnsClearIgnored = false;
    // The arguments of each run call in order, including refused and failing ones.
    QList<QStringList> reads;
};

class FakeAuthorization final : public authorization::Authorization {
public:
    explicit FakeAuthorization(std::shared_ptr<FakeNetworkSetup> tool) : m_tool(std::move(tool)) {}

    // A non-zero createStatus fails before any ref exists, though creates still counts the
    // attempt. Refs stay owned by m_refs for this object's life, so a freed ref's pointer stays
    // valid; live holds only those not yet freed.
    authorization::OSStatus create(authorization::AuthorizationFlags, authorization::AuthorizationRef *out) override
    {
        std::lock_guard lock(mutex);
        ++creates;
        if (createStatus != 0)
            return createStatus;
        m_refs.push_back(std::make_unique<authorization::AuthorizationOpaqueRef>(this));
        *out = m_refs.back().get();
        live.insert(*out);
        return 0;
    }
    authorization::OSStatus copyRights(authorization::AuthorizationRef, const char *right,
                                       authorization::AuthorizationFlags flags) override
    {
        // With blockPrompt set, the caller waits here, outside the lock, until the test releases
        // promptGate; nothing is counted before that.
        if (blockPrompt)
            promptGate.acquire();
        std::lock_guard lock(mutex);
        ++prompts;
        rights.append(QString::fromUtf8(right));
        lastFlags = flags;
        return copyStatus;
    }
    authorization::OSStatus executeWithPrivileges(authorization::AuthorizationRef ref, const char *path,
                                                  authorization::AuthorizationFlags, char *const *arguments,
                                                  std::FILE **pipe, pid_t *pid) override
    {
        // executeEntered tells the test that a caller has arrived. The caller then waits on
        // executeGate outside the lock, so the test can inspect state or free the ref in the
        // meantime.
        if (blockExecute) {
            executeEntered.release();
            executeGate.acquire();
        }
        QStringList command;
        for (char *const *a = arguments; *a; ++a)
            command.append(QString::fromUtf8(*a));
        {
            std::lock_guard lock(mutex);
            // A ref not in live, freed or never created here, sets usedAfterFree, but the call
            // still goes on.
            if (!live.count(ref))
                usedAfterFree = true;
            tools.append(QString::fromUtf8(path));
            // executeStatuses is used up one entry per call. A non-zero entry fails that call
            // before it is recorded or applied; a 0 entry, or an empty queue, lets it through.
            if (!executeStatuses.isEmpty()) {
                const authorization::OSStatus status = executeStatuses.takeFirst();
                if (status != 0)
                    return status;
            }
            executed.append(command);
        }
        // Applied after this object's lock is released; change takes the tool's own lock.
        m_tool->change(command);
        *pid = 0;
        *pipe = std::tmpfile();
        // One line longer than the runner's buffer.
        std::fputs((QByteArray(3000, 'x') + "\nok\n").constData(), *pipe);
        // Rewound so the caller reads the written output from its start.
        std::rewind(*pipe);
        return 0;
    }
    // Always succeeds. The ref stays in m_refs and only leaves live.
    authorization::OSStatus free(authorization::AuthorizationRef ref, authorization::AuthorizationFlags flags) override
    {
        std::lock_guard lock(mutex);
        ++frees;
        freeFlags = flags;
        live.erase(ref);
        return 0;
    }

    // Copied under the lock, so a test can read while a worker may still be executing.
    QList<QStringList> executedCommands()
    {
        std::lock_guard lock(mutex);
        return executed;
    }
    int liveCount()
    {
        std::lock_guard lock(mutex);
        return int(live.size());
    }

    std::recursive_mutex mutex;
    authorization::OSStatus createStatus = 0;
    authorization::OSStatus copyStatus = 0;
    QList<authorization::OSStatus> executeStatuses;
    int creates = 0;
    int prompts = 0;
    int frees = 0;
    authorization::AuthorizationFlags freeFlags = 0;
    authorization::AuthorizationFlags lastFlags = 0;
    QStringList rights;
    QStringList tools;
    QList<QStringList> executed;
    std::set<authorization::AuthorizationRef> live;
    bool usedAfterFree = false;
    std::atomic<bool> blockExecute = false;
    std::atomic<bool> blockPrompt = false;
    // All three semaphores start with nothing available, so each acquire blocks until the test
    // calls release.
    QSemaphore executeEntered;
    QSemaphore executeGate;
    QSemaphore promptGate;

private:
    std::shared_ptr<FakeNetworkSetup> m_tool;
    std::vector<std::unique_ptr<authorization::AuthorizationOpaqueRef>> m_refs;
};
