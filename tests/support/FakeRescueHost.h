/*
 * Every tool call enters through run(), which records it and answers from the fields below. An
 * osascript run is decoded by scriptOf, shown to onPrivileged, held at the gate, and then, if the
 * next queued Outcome allows, applied by applyScript. applyScript matches the script's text with
 * captures and changes services, processes, forwarding and files on disk. A recursive mutex guards
 * all of this state, and run releases it while the hook runs and the gate waits. Tests read the
 * results back through service(), privilegedRuns(), scripts and calls.
 */
#pragma once

// A machine for Device Rescue's service kept in memory: the tools it runs
// without rights (sysctl, scutil, networksetup, ps) answer from its state, and
// the administrator scripts it hands to osascript are read for what they do
// (set the address, start the DHCP server and write its pid file, share,
// stop the server, restore the settings) and applied to that state. Scripts
// can be made to fail, and to wait at a gate.

#include "FakePlatform.h"

#include "platform/ToolRunner.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QMap>
#include <QRegularExpression>
#include <QSemaphore>
#include <QStringList>

#include <functional>
#include <mutex>
#include <optional>

namespace fakes {

class FakeRescueHost final : public platform::ToolRunner {
public:
    // A network service as -getinfo reports it; modeLine is printed as the first line of that
    // answer.
    struct Service {
        QString name;
        QString device;
        QString modeLine = QStringLiteral("Manual Configuration");
        QString address;
        QString mask = QStringLiteral("255.255.255.0");
        QString router;
    };
    // What the next administrator script does: apply it (or not) and exit so.
    struct Outcome {
        bool apply = true;
        int exitCode = 0;
        QByteArray standardError;
    };

    platform::ToolResult run(const QString &program, const QStringList &arguments, int) override
    {
        // This is a unique_lock rather than a guard because it is released around the hook and the
        // gate.
        std::unique_lock lock(mutex);
        calls << (QStringList{program} + arguments);
        if (program == QLatin1String("/usr/bin/osascript")) {
            // The second argument is taken as the AppleScript source.
            const QString script = scriptOf(arguments.value(1));
            scripts << script;
            // The hook and the gate are copied under the lock, and then the lock is released, so a
            // script waiting at the gate does not block service() or privilegedRuns() on other
            // threads.
            std::function<void(const QString &)> hook = onPrivileged;
            QSemaphore *wait = gate;
            lock.unlock();
            if (hook)
                hook(script);
            if (wait)
                wait->acquire();
            lock.lock();
            // The outcome is taken only after the gate opens, so an outcome queued while the
            // script waited still governs it. With the queue empty, the default Outcome applies
            // the script and exits 0.
            Outcome outcome = outcomes.isEmpty() ? Outcome{} : outcomes.takeFirst();
            // With apply false, the state stays as it was, but the queued exit code and standard
            // error are still returned.
            if (outcome.apply)
                applyScript(script);
            return result(outcome.exitCode, {}, outcome.standardError);
        }
        if (program == QLatin1String("/usr/sbin/sysctl")) {
            if (forwardingFails)
                return result(1, {}, "sysctl: unknown oid\n");
            // For example, forwarding 1 prints "1\n".
            return result(0, QByteArray::number(forwarding) + '\n');
        }
        if (program == QLatin1String("/usr/sbin/scutil"))
            return result(0, scutilDns);
        if (program == QLatin1String("/bin/ps")) {
            // An override answers for any pid.
            if (!psOverride.isEmpty())
                return result(0, psOverride.toUtf8() + '\n');
            // An unknown pid gives exit code 1 and no output.
            const qint32 pid = arguments.value(1).toInt();
            if (!processes.contains(pid))
                return result(1);
            return result(0, processes.value(pid).toUtf8() + '\n');
        }
        if (program == QLatin1String("/usr/sbin/networksetup")) {
            if (arguments.value(0) == QLatin1String("-listnetworkserviceorder")) {
                QString out = QStringLiteral("An asterisk (*) denotes that a network service is disabled.\n");
                int n = 1;
                // Services are numbered from 1 in list order; a first service "Ethernet" on en5
                // gives "(1) Ethernet" and then "(Hardware Port: Ethernet, Device: en5)".
                for (const Service &s : services)
                    out += QStringLiteral("(%1) %2\n(Hardware Port: %2, Device: %3)\n\n").arg(n++).arg(s.name, s.device);
                return result(0, out.toUtf8());
            }
            if (arguments.value(0) == QLatin1String("-getinfo")) {
                if (Service *s = find(arguments.value(1)))
                    return result(0, (s->modeLine + QStringLiteral("\nIP address: %1\nSubnet mask: %2\nRouter: %3\n")
                                                        .arg(s->address, s->mask, s->router))
                                         .toUtf8());
                return result(4, {}, "** Error: The parameters were not valid.\n");
            }
        }
        // Any other program or networksetup verb gets a default-constructed result.
        return {};
    }

    // This takes no lock, so the caller must hold the mutex. The pointer refers into services and
    // is only valid until that list changes.
    Service *find(const QString &name)
    {
        for (Service &s : services) {
            if (s.name == name)
                return &s;
        }
        return nullptr;
    }
    // The result of find is dereferenced unchecked, so the name must be present.
    Service service(const QString &name)
    {
        std::lock_guard lock(mutex);
        return *find(name);
    }
    int privilegedRuns()
    {
        std::lock_guard lock(mutex);
        return int(scripts.size());
    }

    // Guards every field below.
    std::recursive_mutex mutex;
    QList<Service> services;
    int forwarding = 0;
    bool forwardingFails = false;
    QByteArray scutilDns;
    QHash<qint32, QString> processes; // pid -> command line
    // When set, ps shows this command line for every process.
    QString psOverride;
    // The pid given to the next started server; each start uses it and then advances it.
    qint32 nextProcessID = 4321;
    // Consumed front first, one outcome per osascript run.
    QList<Outcome> outcomes;
    // When set, the settings are left as they are by a restore that reports success.
    bool ignoreRestore = false;
    // When set, each osascript run acquires one permit before its outcome is taken, so a test lets
    // waiting scripts through with release().
    QSemaphore *gate = nullptr;
    // Called with each decoded script, before the gate, without the lock held.
    std::function<void(const QString &)> onPrivileged;
    QStringList scripts;
    QList<QStringList> calls;

private:
    static platform::ToolResult result(int exitCode, const QByteArray &out = {}, const QByteArray &err = {})
    {
        return fakes::toolResult(exitCode, out, err);
    }

    // The shell script inside `do shell script "..." with administrator privileges`.
    static QString scriptOf(const QString &source)
    {
        const QString lead = QStringLiteral("do shell script \"");
        const QString tail = QStringLiteral("\" with administrator privileges");
        // This assumes the source starts with lead and ends with tail, and cuts by their lengths
        // without checking them.
        QString body = source.mid(lead.size(), source.size() - lead.size() - tail.size());
        QString script;
        for (qsizetype i = 0; i < body.size(); ++i) {
            if (body[i] == u'\\' && i + 1 < body.size())
                ++i;
            script += body[i];
        }
        return script;
    }

    static QStringList captures(const QString &text, const QString &pattern)
    {
        const QRegularExpressionMatch match = QRegularExpression(pattern).match(text);
        // Only the groups are returned, not the whole match; no match gives an empty list.
        return match.hasMatch() ? match.capturedTexts().mid(1) : QStringList();
    }

    void applyScript(const QString &script)
    {
        // Matches one single-quoted argument and captures the text inside the quotes.
        const QString word = QStringLiteral("'([^']*)'");
        const QStringList bootpd = captures(script, QStringLiteral("'/usr/libexec/bootpd' '-D' '-d' '-f' %1 '-i' %1").arg(word));
        // A start is recognised by its bootpd launch line; for example, '-f' '/s/a.plist' '-i'
        // 'en5' gives bootpd = [/s/a.plist, en5].
        if (!bootpd.isEmpty()) {
            // Captures the service, the address, the mask and the router; on a start, the router
            // is cleared whatever the script gives.
            const QStringList manual = captures(script, QStringLiteral("'-setmanual' %1 %1 %1 %1").arg(word));
            if (Service *s = find(manual.value(0))) {
                s->modeLine = QStringLiteral("Manual Configuration");
                s->address = manual.value(1);
                s->mask = manual.value(2);
                s->router.clear();
            }
            // The pid file named after "echo $! >" receives nextProcessID, so a first start writes
            // 4321, and ps for 4321 then shows the matching bootpd line.
            const QString pidPath = captures(script, QStringLiteral("echo \\$! > %1").arg(word)).value(0);
            QDir().mkpath(QFileInfo(pidPath).path());
            QFile pid(pidPath);
            if (pid.open(QIODevice::WriteOnly))
                pid.write(QByteArray::number(nextProcessID) + '\n');
            processes.insert(nextProcessID, QStringLiteral("/usr/libexec/bootpd -D -d -f %1 -i %2").arg(bootpd[0], bootpd[1]));
            ++nextProcessID;
            if (script.contains(QStringLiteral("net.inet.ip.forwarding=1")))
                forwarding = 1;
            // Returning here keeps a start script from also being read as a stop.
            return;
        }
        // A stop or a rollback: the server of its configuration goes, then
        // sharing, then the settings come back.
        const QString configuration =
            captures(script, QStringLiteral("/usr/bin/grep -F -- '/usr/libexec/bootpd' \\| /usr/bin/grep -F -- %1").arg(word))
                .value(0);
        // Removes every process whose command line contains the configuration path; if no
        // configuration is found, no process is removed.
        for (auto it = processes.begin(); it != processes.end();) {
            if (!configuration.isEmpty() && it.value().contains(configuration))
                it = processes.erase(it);
            else
                ++it;
        }
        // Forwarding takes whatever digit the script sets, in either direction.
        const QStringList unshare = captures(script, QStringLiteral("net.inet.ip.forwarding=(\\d)"));
        if (!unshare.isEmpty())
            forwarding = unshare[0].toInt();
        // A two-path rm removes both files.
        for (const QString &path : captures(script, QStringLiteral("/bin/rm -f %1 %1").arg(word)))
            QFile::remove(path);
        const QStringList pidOnly = captures(script, QStringLiteral("/bin/rm -f %1 \\|\\| k \\$\\?; fi").arg(word));
        if (!pidOnly.isEmpty())
            QFile::remove(pidOnly[0]);
        // Only the settings are skipped; the processes, forwarding and files above have already
        // changed.
        if (ignoreRestore)
            return;
        const QStringList dhcp = captures(script, QStringLiteral("'-setdhcp' %1").arg(word));
        if (Service *s = dhcp.isEmpty() ? nullptr : find(dhcp[0])) {
            s->modeLine = QStringLiteral("DHCP Configuration");
            // A DHCP restore always yields this fixed link-local address.
            s->address = QStringLiteral("169.254.20.7");
            s->mask = QStringLiteral("255.255.0.0");
            s->router.clear();
        }
        const QStringList manual = captures(script, QStringLiteral("'-setmanual' %1 %1 %1 %1").arg(word));
        if (Service *s = manual.isEmpty() ? nullptr : find(manual[0])) {
            s->modeLine = QStringLiteral("Manual Configuration");
            s->address = manual[1];
            s->mask = manual[2];
            s->router = manual[3] == QLatin1String("0.0.0.0") ? QString() : manual[3];
        }
    }
};

} // namespace fakes
