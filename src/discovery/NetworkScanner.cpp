/*
 * Runs a scan on a thread pool and collects its results on the GUI thread. start builds a Run
 * shared by one probe task per plan address; each task posts its device through the mailbox, and
 * the task that brings the remaining count to zero reads the ARP table and posts the snapshot.
 * Every posted result carries its scan's id, and probeFinished and identificationFinished drop any
 * id that no longer matches m_scanID, which start, stop and clearResults replace. Devices stay
 * sorted by numeric address, inserted one by one as probes finish and merged with the table's
 * records at the end.
 */
#include "discovery/NetworkScanner.h"

#include "platform/Ipv4.h"

#include <QHash>
#include <QPointer>
#include <QSet>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <atomic>

// Everything one scan's background work needs; shared by its tasks, so
// they never reach into the scanner itself.
struct NetworkScanner::Run {
    Run(QUuid id, ScanPlan plan, SocketProbe probe, ARPReader reader, std::shared_ptr<QObject> mailbox,
        QPointer<NetworkScanner> scanner)
        : id(id), plan(std::move(plan)), probe(std::move(probe)), reader(std::move(reader)),
          mailbox(std::move(mailbox)), scanner(std::move(scanner))
    {
    }

    // Matches the scanner's m_scanID for as long as this run's results are wanted.
    const QUuid id;
    const ScanPlan plan;
    const SocketProbe probe;
    const ARPReader reader;
    const std::shared_ptr<QObject> mailbox;
    // Becomes null when the scanner is destroyed, so deliveries after that do nothing.
    const QPointer<NetworkScanner> scanner;
    // Set by stop or the scanner's destructor; also handed to the probe so a connection attempt
    // can end early.
    std::atomic_bool cancelled{false};
    // Unfinished probes; the decrement that reaches zero runs identify once.
    std::atomic_int remaining{0};

    // Hands a result to the scanner on the GUI thread, in posting order.
    template<typename Deliver>
    void post(Deliver deliver) const
    {
        // The functor runs on the mailbox's thread through the event queue, so results arrive in
        // the order they were posted.
        QMetaObject::invokeMethod(
            mailbox.get(),
            [target = scanner, deliver = std::move(deliver)] {
                if (target)
                    deliver(*target);
            },
            Qt::QueuedConnection);
    }

    void probeAddress(const QString &address)
    {
        if (cancelled)
            return;
        std::optional<ScannedDevice> device = probe.inspect(address, plan.ports, plan.interfaceName, &cancelled);
        if (cancelled)
            return;
        // The result is posted before this probe counts itself done, so the
        // identification result can never overtake it.
        post([scan = id, device = std::move(device)](NetworkScanner &scanner) {
            scanner.probeFinished(scan, device);
        });
        // A cancelled run skips the table read, which is blocking and cannot be interrupted.
        if (--remaining == 0 && !cancelled)
            identify();
    }

    void identify()
    {
        // Blocking read on the pool thread that finished last.
        ARPSnapshot snapshot = reader.snapshot(plan);
        post([scan = id, snapshot = std::move(snapshot)](NetworkScanner &scanner) {
            scanner.identificationFinished(scan, snapshot);
        });
    }
};

namespace {

std::shared_ptr<QObject> makeMailbox()
{
    // The last reference may drop on a pool thread, so the mailbox is deleted directly only on its
    // own thread and otherwise through its event loop.
    return std::shared_ptr<QObject>(new QObject, [](QObject *mailbox) {
        if (QThread::currentThread() == mailbox->thread())
            delete mailbox;
        else
            mailbox->deleteLater();
    });
}

} // namespace

NetworkScanner::NetworkScanner(SocketProbe probe, ARPReader reader, QObject *parent)
    : QObject(parent), m_probe(std::move(probe)), m_reader(std::move(reader)),
      m_pool(std::make_unique<QThreadPool>()), m_mailbox(makeMailbox()), m_scanID(QUuid::createUuid())
{
    m_pool->setObjectName(QStringLiteral("Corvane.NetworkScan"));
    m_pool->setMaxThreadCount(maximumConcurrentProbes);
}

NetworkScanner::~NetworkScanner()
{
    if (m_run)
        m_run->cancelled = true;
    // Queued probes are removed before waiting, so only running ones delay destruction.
    m_pool->clear();
    // Cancelled probes end within one connection attempt. A name look-up
    // cannot be interrupted: past a short wait the pool is left to finish
    // on its own (its tasks hold only their own state).
    if (!m_pool->waitForDone(1000))
        (void)m_pool.release();
}

double NetworkScanner::progress() const
{
    // With no plan progress is 0; 50 of 200 hosts gives 0.25.
    if (m_totalHosts <= 0)
        return 0;
    return double(m_completedHosts) / double(m_totalHosts);
}

QStringList NetworkScanner::likelyAvailableAddresses() const
{
    // Only a finished, unstopped scan whose every host reported gives addresses, listed in plan
    // order.
    if (m_isScanning || m_wasStopped || m_completedHosts != m_totalHosts || m_totalHosts < 1 || !m_lastPlan)
        return {};
    QSet<QString> listed;
    for (const ScannedDevice &device : m_devices)
        listed.insert(device.address);
    QStringList available;
    for (const QString &address : m_lastPlan->addresses) {
        if (!listed.contains(address))
            available.append(address);
    }
    return available;
}

quint32 NetworkScanner::addressValue(const QString &text)
{
    return platform::ipv4::foldedValue(text);
}

void NetworkScanner::start(const ScanPlan &plan)
{
    // Any previous run is cancelled before the new id is made.
    stop();
    m_scanID = QUuid::createUuid();
    resetResults(plan);
    m_isScanning = true;
    emit scanningChanged();

    m_run = std::make_shared<Run>(m_scanID, plan, m_probe, m_reader, m_mailbox, QPointer<NetworkScanner>(this));
    // Set before any task starts, so an early probe cannot bring the count to zero while others
    // are still being queued.
    m_run->remaining = int(plan.addresses.size());
    for (const QString &address : plan.addresses)
        m_pool->start([run = m_run, address] { run->probeAddress(address); });
}

void NetworkScanner::stop()
{
    if (!m_isScanning)
        return;
    // A new id makes results already queued from the stopped run miss the check in probeFinished
    // and identificationFinished.
    m_scanID = QUuid::createUuid();
    if (m_run)
        m_run->cancelled = true;
    // Tasks that have not started are removed; running ones see cancelled.
    m_pool->clear(); // queued probes never start
    m_run.reset();
    m_isScanning = false;
    emit scanningChanged();
    m_wasStopped = true;
    emit wasStoppedChanged();
}

void NetworkScanner::clearResults()
{
    stop();
    // stop returns early when no scan runs, so the id is replaced here too.
    m_scanID = QUuid::createUuid();
    resetResults(std::nullopt);
}

void NetworkScanner::resetResults(const std::optional<ScanPlan> &plan)
{
    setDevices({});
    m_completedHosts = 0;
    emit completedHostsChanged();
    m_totalHosts = plan ? int(plan->addresses.size()) : 0;
    emit totalHostsChanged();
    m_lastPlan = plan;
    emit lastPlanChanged();
    m_duplicateIPAddresses.clear();
    emit duplicateIPAddressesChanged();
    m_localIPConflicts.clear();
    emit localIPConflictsChanged();
    m_wasStopped = false;
    emit wasStoppedChanged();
}

void NetworkScanner::probeFinished(const QUuid &scan, const std::optional<ScannedDevice> &device)
{
    if (scan != m_scanID || !m_isScanning)
        return;
    ++m_completedHosts;
    emit completedHostsChanged();
    if (!device)
        return;
    const quint32 key = addressValue(device->address);
    // upper_bound keeps the list sorted and places a device after any with the same key: keys 10
    // and 20 with 15 inserted give row 1.
    const auto at = std::upper_bound(m_devices.begin(), m_devices.end(), key,
                                     [](quint32 value, const ScannedDevice &d) { return value < addressValue(d.address); });
    const int row = int(at - m_devices.begin());
    m_devices.insert(row, *device);
    emit deviceInserted(row);
    emit devicesChanged();
}

void NetworkScanner::identificationFinished(const QUuid &scan, const ARPSnapshot &snapshot)
{
    // Only the id is checked; a matching snapshot ends the scan.
    if (scan != m_scanID)
        return;
    // Works on a copy so the table's rows are merged and sorted before one replacement.
    QList<ScannedDevice> devices = m_devices;
    QHash<QString, qsizetype> rowOf;
    for (qsizetype i = 0; i < devices.size(); ++i)
        rowOf.insert(devices[i].address, i);
    for (const ScannedDevice &record : snapshot.devices) {
        // The probe's record keeps its values; the table fills MAC address,
        // manufacturer and name. Table-only devices answered no port.
        const auto known = rowOf.constFind(record.address);
        if (known != rowOf.constEnd())
            devices[*known] = devices[*known].merging(record);
        else
            devices.append(record);
    }
    // stable_sort keeps devices with equal keys in their current order.
    std::stable_sort(devices.begin(), devices.end(), [](const ScannedDevice &a, const ScannedDevice &b) {
        return addressValue(a.address) < addressValue(b.address);
    });
    setDevices(devices);
    m_duplicateIPAddresses = snapshot.duplicateIPAddresses;
    emit duplicateIPAddressesChanged();
    m_localIPConflicts = snapshot.localIPConflicts;
    emit localIPConflictsChanged();
    m_isScanning = false;
    m_run.reset();
    emit scanningChanged();
}

void NetworkScanner::setDevices(const QList<ScannedDevice> &devices)
{
    m_devices = devices;
    // Views get one reset signal, unlike the per-row signal in probeFinished.
    emit devicesReplaced();
    emit devicesChanged();
}
