#pragma once

// Scriptable stand-ins for the discovery probes: TCP connection attempts,
// multicast DNS questions and the system resolver's reverse names.

#include "platform/MulticastDns.h"
#include "platform/ReverseNames.h"
#include "platform/TcpConnector.h"

#include <QHash>
#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QPair>
#include <QSet>
#include <QStringList>
#include <QThread>

#include <atomic>

namespace fakes {

// Hosts answer as scripted: a host's listed ports accept, its other ports
// refuse; a silent host (or an unknown address) shows nothing. Every attempt
// is recorded; an optional delay stands for the wait on the wire.
class FakeTcpConnector final : public platform::TcpConnector {
public:
    platform::ConnectOutcome connect(const QString &address, quint16 port, int timeoutMs,
                                     const std::optional<QString> &interfaceName) override
    {
        int delay;
        platform::ConnectOutcome outcome;
        {
            QMutexLocker lock(&m_mutex);
            m_attempts.append({address, port, timeoutMs, interfaceName});
            delay = delayMs;
            if (!onlyInterface || interfaceName == onlyInterface) {
                const auto host = m_openPorts.constFind(address);
                if (host != m_openPorts.constEnd())
                    outcome = {true, host->contains(port)};
            }
        }
        ++running;
        int seen = maximumRunning.load();
        while (running > seen && !maximumRunning.compare_exchange_weak(seen, running)) {
        }
        if (delay > 0)
            QThread::msleep(delay);
        --running;
        return outcome;
    }

    // A host that answers: these ports accept, the rest refuse.
    void addHost(const QString &address, const QList<quint16> &openPorts = {})
    {
        QMutexLocker lock(&m_mutex);
        m_openPorts.insert(address, QSet<quint16>(openPorts.begin(), openPorts.end()));
    }

    struct Attempt {
        QString address;
        quint16 port;
        int timeoutMs;
        std::optional<QString> interfaceName;
    };
    QList<Attempt> attempts() const
    {
        QMutexLocker lock(&m_mutex);
        return m_attempts;
    }

    std::atomic_int delayMs{0};
    // When set, hosts answer only attempts pinned to this interface.
    std::optional<QString> onlyInterface;
    std::atomic_int running{0};
    std::atomic_int maximumRunning{0};

private:
    mutable QMutex m_mutex;
    QHash<QString, QSet<quint16>> m_openPorts;
    QList<Attempt> m_attempts;
};

// Answers PTR questions from a script: each name's answers (record data, as
// the querier hands them over) in order, handed out until the caller is
// satisfied.
class FakeMulticastDns final : public platform::MulticastDnsQuerier {
public:
    void queryPointer(const QString &name, const std::optional<QString> &interfaceName, int waitMs,
                      const std::function<bool(const QByteArray &data)> &onAnswer) override
    {
        QList<QByteArray> answers;
        {
            QMutexLocker lock(&m_mutex);
            m_questions.append({name, interfaceName, waitMs});
            answers = m_answers.value(name);
        }
        for (const QByteArray &data : answers) {
            if (onAnswer(data))
                return;
        }
    }

    void answer(const QString &name, const QList<QByteArray> &data)
    {
        QMutexLocker lock(&m_mutex);
        m_answers.insert(name, data);
    }

    struct Question {
        QString name;
        std::optional<QString> interfaceName;
        int waitMs;
    };
    QList<Question> questions() const
    {
        QMutexLocker lock(&m_mutex);
        return m_questions;
    }

private:
    mutable QMutex m_mutex;
    QHash<QString, QList<QByteArray>> m_answers;
    QList<Question> m_questions;
};

class FakeReverseNames final : public platform::ReverseNameResolver {
public:
    std::optional<QString> name(const QString &address) override
    {
        QMutexLocker lock(&m_mutex);
        m_asked.append(address);
        const auto it = m_names.constFind(address);
        if (it == m_names.constEnd())
            return std::nullopt;
        return *it;
    }
    void setName(const QString &address, const QString &name)
    {
        QMutexLocker lock(&m_mutex);
        m_names.insert(address, name);
    }
    QStringList asked() const
    {
        QMutexLocker lock(&m_mutex);
        return m_asked;
    }

private:
    mutable QMutex m_mutex;
    QHash<QString, QString> m_names;
    QStringList m_asked;
};

} // namespace fakes
