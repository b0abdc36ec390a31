#include "rescue/RescueLeaseWatcher.h"

#include <QFutureWatcher>
#include <QTimer>
#include <QtConcurrent>

RescueLeaseWatcher::RescueLeaseWatcher(std::shared_ptr<const RescueLeaseReader> reader, QObject *parent)
    : QObject(parent), m_reader(std::move(reader))
{
}

RescueLeaseWatcher::~RescueLeaseWatcher() = default;

void RescueLeaseWatcher::watch(const RescueDHCPSession &session)
{
    m_session = session;
    m_watching = true;
    poll(++m_generation);
}

void RescueLeaseWatcher::stop()
{
    m_watching = false;
    ++m_generation;
}

void RescueLeaseWatcher::reset()
{
    m_leases.clear();
    m_lastChecked.reset();
    emit leasesChanged();
}

void RescueLeaseWatcher::poll(quint64 generation)
{
    if (!m_watching || generation != m_generation)
        return;
    auto *finished = new QFutureWatcher<QList<RescueLease>>(this);
    connect(finished, &QFutureWatcher<QList<RescueLease>>::finished, this, [this, finished, generation] {
        finished->deleteLater();
        if (!m_watching || generation != m_generation)
            return; // the session changed or the page stopped watching meanwhile
        m_leases = finished->result();
        m_lastChecked = QDateTime::currentDateTimeUtc();
        emit leasesChanged();
        QTimer::singleShot(pollIntervalMs, this, [this, generation] { poll(generation); });
    });
    // The reader and the session are copied in: a read in progress runs to
    // its end even when this watcher is gone.
    finished->setFuture(QtConcurrent::run([reader = m_reader, session = m_session] { return reader->currentLeases(session); }));
}
