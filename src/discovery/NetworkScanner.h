#pragma once

#include "discovery/ARPReader.h"
#include "discovery/ScanPlan.h"
#include "discovery/ScannedDevice.h"
#include "discovery/SocketProbe.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <memory>
#include <optional>

class QThreadPool;

// The scan engine: probes every address of a plan (at most 32 at a time, on
// a pool of its own), publishes each responder as soon as it is known, then
// reads the ARP table once to add MAC addresses, manufacturers, names and
// the duplicate and conflicting addresses. Lives on the GUI thread; its
// published values change only there. Results of a stopped or superseded
// scan never reach them.
class NetworkScanner : public QObject {
    Q_OBJECT
    Q_PROPERTY(int completedHosts READ completedHosts NOTIFY completedHostsChanged)
    Q_PROPERTY(int totalHosts READ totalHosts NOTIFY totalHostsChanged)
    Q_PROPERTY(bool isScanning READ isScanning NOTIFY scanningChanged)
    Q_PROPERTY(bool wasStopped READ wasStopped NOTIFY wasStoppedChanged)
public:
    // The ports every plan of the Discover workspace probes, ascending.
    static inline const QList<quint16> commonPorts{22, 80, 443, 1719, 1720, 5004, 7000, 8000, 8008, 8080, 8443};
    static constexpr int maximumConcurrentProbes = 32;

    NetworkScanner(SocketProbe probe, ARPReader reader, QObject *parent = nullptr);
    ~NetworkScanner() override;

    // Devices of the current or last scan, ascending by numeric address.
    const QList<ScannedDevice> &devices() const { return m_devices; }
    int completedHosts() const { return m_completedHosts; }
    int totalHosts() const { return m_totalHosts; }
    bool isScanning() const { return m_isScanning; }
    bool wasStopped() const { return m_wasStopped; }
    const std::optional<ScanPlan> &lastPlan() const { return m_lastPlan; }
    const QMap<QString, QStringList> &duplicateIPAddresses() const { return m_duplicateIPAddresses; }
    const QMap<QString, QStringList> &localIPConflicts() const { return m_localIPConflicts; }

    // completedHosts / totalHosts; 0 while totalHosts is 0.
    double progress() const;
    // The last plan's addresses that gave no sign of a device, in plan order;
    // empty while scanning, after a stop, or before every probe has finished.
    QStringList likelyAvailableAddresses() const;

    // Stops any running scan, then starts this one. Returns at once.
    void start(const ScanPlan &plan);
    // Ends a running scan early; devices found so far stay listed.
    void stop();
    // Stops any scan and empties every result.
    void clearResults();

    // Sort key of an address text: its readable octets folded into 32 bits.
    static quint32 addressValue(const QString &text);

signals:
    // One device inserted at row by a probe result.
    void deviceInserted(int row);
    // The list changed in any other way (start, clear, identification).
    void devicesReplaced();
    // After either of the two above.
    void devicesChanged();
    void completedHostsChanged();
    void totalHostsChanged();
    void lastPlanChanged();
    void duplicateIPAddressesChanged();
    void localIPConflictsChanged();
    void wasStoppedChanged();
    void scanningChanged();

private:
    struct Run;

    void probeFinished(const QUuid &scan, const std::optional<ScannedDevice> &device);
    void identificationFinished(const QUuid &scan, const ARPSnapshot &snapshot);
    void setDevices(const QList<ScannedDevice> &devices);
    // Empties every result, in publishing order, for this plan (or none).
    void resetResults(const std::optional<ScanPlan> &plan);

    SocketProbe m_probe;
    ARPReader m_reader;
    std::unique_ptr<QThreadPool> m_pool;
    // Queued results are posted to this object, which outlives the scanner
    // while work still runs.
    std::shared_ptr<QObject> m_mailbox;
    std::shared_ptr<Run> m_run;
    QUuid m_scanID;

    QList<ScannedDevice> m_devices;
    int m_completedHosts = 0;
    int m_totalHosts = 0;
    bool m_isScanning = false;
    bool m_wasStopped = false;
    std::optional<ScanPlan> m_lastPlan;
    QMap<QString, QStringList> m_duplicateIPAddresses;
    QMap<QString, QStringList> m_localIPConflicts;
};
