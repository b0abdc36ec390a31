#pragma once

#include "rescue/RescueDHCPSession.h"
#include "rescue/RescueLease.h"
#include "rescue/RescueLeaseReader.h"

#include <QDateTime>
#include <QList>
#include <QObject>

#include <memory>
#include <optional>

// Polls the leases of one rescue session and publishes them: each poll reads
// and probes on a worker thread, and the next one starts 3 s after it is
// published. Published values change only on the GUI thread; a poll of a
// session that is no longer watched is discarded.
class RescueLeaseWatcher : public QObject {
    Q_OBJECT
public:
    static constexpr int pollIntervalMs = 3000;

    explicit RescueLeaseWatcher(std::shared_ptr<const RescueLeaseReader> reader, QObject *parent = nullptr);
    ~RescueLeaseWatcher() override;

    // The latest poll's leases, in ascending address order.
    const QList<RescueLease> &leases() const { return m_leases; }
    // When the leases were last set by a poll.
    std::optional<QDateTime> lastChecked() const { return m_lastChecked; }
    bool isWatching() const { return m_watching; }

    // Starts polling this session at once (a session already watched is
    // replaced; its poll in flight is discarded).
    void watch(const RescueDHCPSession &session);
    // Stops polling; a poll in flight is discarded.
    void stop();
    // No leases and no check time, as when no session runs.
    void reset();

signals:
    // leases() and lastChecked() were set (on every poll, also when nothing changed).
    void leasesChanged();

private:
    void poll(quint64 generation);

    std::shared_ptr<const RescueLeaseReader> m_reader;
    RescueDHCPSession m_session;
    quint64 m_generation = 0;
    bool m_watching = false;
    QList<RescueLease> m_leases;
    std::optional<QDateTime> m_lastChecked;
};
