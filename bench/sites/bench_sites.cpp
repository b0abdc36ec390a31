// Site store figures for a large store: 10,000 networks (1,000 sites of ten
// networks) with 0 to 24 saved devices each. Prints load, save, export and
// import times (medians of five runs), each file figure beside the one of the
// Qt ini file the defaults were kept in before, and the peak resident memory.

#include "MemoryUserDefaults.h"
#include "platform/UserDefaults.h"
#include "sites/SiteJson.h"
#include "sites/SiteStore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QSettings>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

// The generator is seeded, so every run gets the same device counts. Ids are new UUIDs on each
// call.
QList<SiteProfile> makeNetworks(int count)
{
    QRandomGenerator random(20250601);
    const QDateTime base = QDateTime::fromSecsSinceEpoch(1735689600, Qt::UTC);
    QList<SiteProfile> list;
    list.reserve(count);
    for (int i = 0; i < count; ++i) {
        SiteProfile p;
        p.id = QUuid::createUuid();
        // Every third network (i % 3 == 0) gets a name containing a comma. For example, i = 12
        // gives "Venue 1 – Ballroom, East".
        p.name = QStringLiteral("Venue %1 – %2").arg(i / 10).arg(QLatin1String(i % 3 ? "Hall" : "Ballroom, East"));
        p.networkName = QStringLiteral("VLAN %1").arg(100 + i % 10);
        p.serviceName = p.hardwarePort = QStringLiteral("USB 10/100/1000 LAN");
        p.device = QStringLiteral("en7");
        // The same unique /24 scheme as the device addresses below. For example, i = 300 gives 300
        // / 256 = 1 and 300 % 256 = 44, so the prefix is "10.1.44.".
        const QString prefix = QStringLiteral("10.%1.%2.").arg(i / 256 % 256).arg(i % 256);
        p.address = prefix + QLatin1String("20");
        p.subnetMask = QStringLiteral("255.255.255.0");
        p.router = prefix + QLatin1String("1");
        p.updatedAt = base.addSecs(i);
        p.scanStart = prefix + QLatin1String("1");
        p.scanEnd = prefix + QLatin1String("254");
        QList<SiteDevice> devices;
        // bounded(25) yields 0 to 24 devices, so the store holds about twelve per network on
        // average.
        const int deviceCount = int(random.bounded(25));
        for (int d = 0; d < deviceCount; ++d) {
            // Devices are numbered from .10 upward within the network's prefix. The MAC has three
            // two-digit hex fields for d, i % 256 and i / 256 % 256. For example, d = 5 and i =
            // 300 give "00:1B:44:05:2C:01".
            devices.append({prefix + QString::number(10 + d), QStringLiteral("device-%1.local").arg(d),
                            QStringLiteral("00:1B:44:%1:%2:%3")
                                .arg(d, 2, 16, QLatin1Char('0'))
                                .arg(i % 256, 2, 16, QLatin1Char('0'))
                                .arg(i / 256 % 256, 2, 16, QLatin1Char('0'))
                                .toUpper(),
                            QStringLiteral("Acme Audio"), {80, 443, 8080}, QStringLiteral("Gi1/0/%1").arg(d),
                            std::nullopt});
        }
        // The device list is assigned even when it is empty, so every network has a value for the
        // deref in main.
        p.discoveredDevices = devices;
        p.lastDiscoveredAt = p.updatedAt;
        p.hasSavedIPProfile = true;
        p.connectionKind = SiteConnectionKind::ethernet;
        p.dnsServers = QStringList{QStringLiteral("192.0.2.53")};
        p.location = QStringLiteral("Level %1").arg(i % 7);
        list.append(p);
    }
    return list;
}

// Returns the wall time of work in milliseconds. The caller decides what lies inside the lambda.
double timed(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e6;
}

// The median of five runs: the machine is shared, single runs wander.
double median(const std::function<double()> &run)
{
    std::vector<double> times;
    for (int i = 0; i < 5; ++i)
        times.push_back(run());
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// The defaults as they were kept before: Qt's ini format.
class IniUserDefaults final : public platform::UserDefaults {
public:
    explicit IniUserDefaults(const QString &path) : m_settings(path, QSettings::IniFormat) {}
    QVariant value(const QString &key) const override { return m_settings.value(key); }
    bool contains(const QString &key) const override { return m_settings.contains(key); }
    bool setValue(const QString &key, const QVariant &value) override
    {
        m_settings.setValue(key, value);
        m_settings.sync();
        return m_settings.status() == QSettings::NoError;
    }
    bool remove(const QString &key) override
    {
        m_settings.remove(key);
        m_settings.sync();
        return m_settings.status() == QSettings::NoError;
    }

private:
    QSettings m_settings;
};

long peakKilobytes()
{
    // On Linux, ru_maxrss is in kilobytes. The caller divides by 1024 to print megabytes.
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace

// The child of "load from file": one store loaded from the given file.
int loadOnce(QString format, const QString &path)
{
    // "warm-": a small store is loaded first, so the figure leaves out what
    // only the first load of a process pays (collation data, settings paths).
    if (format.startsWith(QLatin1String("warm-"))) {
        // Strips the five characters of "warm-" to get the real format.
        format = format.mid(5);
        auto small = std::make_shared<fakes::MemoryUserDefaults>();
        // A 20-network store is loaded from memory, and a throwaway settings file is read. This is
        // done before the timed load, so its one-time costs are already paid.
        small->setValue(SiteStore::storageKey, SiteJson::encode(makeNetworks(20)));
        SiteStore warmUp(small);
        platform::SettingsUserDefaults(path + QStringLiteral(".warm.prefs")).value(QStringLiteral("k"));
    }
    std::shared_ptr<platform::UserDefaults> defaults;
    // The file is read before the timer starts, so the figure measures only the store decoding a
    // value it is handed.
    if (format == QLatin1String("memory")) {
        // The same value already in memory: the store's own part of a load.
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        auto memory = std::make_shared<fakes::MemoryUserDefaults>();
        memory->setValue(SiteStore::storageKey, file.readAll());
        defaults = memory;
    }
    std::unique_ptr<SiteStore> store;
    // For "ini" and "prefs", the defaults object is created inside the timed block, so opening and
    // parsing the file counts. For "memory", it was set up above.
    const double ms = timed([&] {
        if (format == QLatin1String("ini"))
            defaults = std::make_shared<IniUserDefaults>(path);
        else if (format == QLatin1String("prefs"))
            defaults = std::make_shared<platform::SettingsUserDefaults>(path);
        store = std::make_unique<SiteStore>(defaults);
    });
    // An empty store prints -1, so a load that read nothing shows up as negative instead of as a
    // fast time.
    std::printf("%.3f\n", store->sites().isEmpty() ? -1.0 : ms);
    std::fflush(stdout);
    // stdout is flushed first because _Exit runs no destructors and flushes no streams.
    std::_Exit(0); // tearing the store down is no part of the figure
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Child mode: "--load <format> <path>" runs one load and exits from loadOnce.
    if (argc == 4 && QByteArray(argv[1]) == "--load")
        return loadOnce(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    constexpr int networkCount = 10000;
    const QList<SiteProfile> networks = makeNetworks(networkCount);
    qsizetype deviceCount = 0;
    for (const SiteProfile &p : networks)
        deviceCount += p.discoveredDevices->size();
    // The compact JSON of all networks is the one value stored under storageKey in every format
    // below.
    const QByteArray json = QJsonDocument(toJson(networks)).toJson(QJsonDocument::Compact);
    std::printf("store: %d networks, %lld devices, %.1f MB stored JSON\n", networkCount,
                static_cast<long long>(deviceCount), double(json.size()) / 1e6);

    auto memory = std::make_shared<fakes::MemoryUserDefaults>();
    memory->setValue(SiteStore::storageKey, json);
    std::unique_ptr<SiteStore> store;
    // Each run destroys the previous store before the timer starts, so teardown is not measured.
    // The last store loaded stays in store and is used for the save, export and import figures.
    std::printf("load (in-memory, warm):      %8.1f ms\n", median([&] {
                    store.reset();
                    return timed([&] { store = std::make_unique<SiteStore>(memory); });
                }));

    // Every load opens a copy under a new name, so it reads the file rather
    // than what QSettings keeps of a file it has open already.
    QTemporaryDir dir;
    int copies = 0;
    // The counter makes each copy's name unique, for example "copy-3-" followed by the original
    // file name.
    const auto freshCopy = [&](const QString &path) {
        const QString copy = dir.filePath(QStringLiteral("copy-%1-%2").arg(++copies).arg(QFileInfo(path).fileName()));
        QFile::copy(path, copy);
        return copy;
    };
    const QString prefsPath = dir.filePath(QStringLiteral("Sonvale.prefs"));
    const QString iniPath = dir.filePath(QStringLiteral("Sonvale.ini"));
    // Both files are written with the same JSON under the same key, so their sizes and load times
    // compare like for like.
    platform::SettingsUserDefaults(prefsPath).setValue(SiteStore::storageKey, json);
    IniUserDefaults(iniPath).setValue(SiteStore::storageKey, json);
    std::printf("file size: %.1f MB preferences format, %.1f MB ini\n", double(QFileInfo(prefsPath).size()) / 1e6,
                double(QFileInfo(iniPath).size()) / 1e6);

    // As the app does it: once, in a fresh process (a heap that earlier
    // loads have churned makes every later one slower).
    const auto loadInFreshProcess = [&](const char *format, const QString &path) {
        // Each of the five runs starts this executable again in child mode and waits without a
        // time limit. It parses the one number the child prints; empty output parses as 0.
        return median([&] {
            QProcess child;
            child.start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("--load"), QLatin1String(format), freshCopy(path)});
            child.waitForFinished(-1);
            return child.readAllStandardOutput().trimmed().toDouble();
        });
    };
    // The raw JSON on disk, for the "memory" child, which reads it before timing.
    const QString jsonPath = dir.filePath(QStringLiteral("sites.json"));
    {
        QFile file(jsonPath);
        file.open(QIODevice::WriteOnly);
        file.write(json);
    }
    std::printf("load from file:              %8.1f ms (ini before: %.1f ms; from memory %.1f ms)\n",
                loadInFreshProcess("prefs", prefsPath), loadInFreshProcess("ini", iniPath),
                loadInFreshProcess("memory", jsonPath));
    std::printf("  after a first small load:  %8.1f ms (ini before: %.1f ms; from memory %.1f ms)\n",
                loadInFreshProcess("warm-prefs", prefsPath), loadInFreshProcess("warm-ini", iniPath),
                loadInFreshProcess("warm-memory", jsonPath));
    // Only the read is timed here, in this process: opening a fresh copy and fetching the key,
    // without decoding sites.
    std::printf("  of which reading the file: %8.1f ms (ini before: %.1f ms)\n", median([&] {
                    const QString copy = freshCopy(prefsPath);
                    return timed([&] { platform::SettingsUserDefaults(copy).value(SiteStore::storageKey); });
                }),
                median([&] {
                    const QString copy = freshCopy(iniPath);
                    return timed([&] { IniUserDefaults(copy).value(SiteStore::storageKey); });
                }));
    // The two-argument constructor is given the new path and the ini copy. Per the label, it reads
    // the ini file into the new one. The target name is new for each run.
    std::printf("first start on an ini file:  %8.1f ms (reading it into the new file)\n", median([&] {
                    const QString copy = freshCopy(iniPath);
                    const QString target = copy + QStringLiteral(".prefs");
                    return timed([&] { platform::SettingsUserDefaults(target, copy); });
                }));

    const StaticIPProposal proposal{{QStringLiteral("Wi-Fi"), QStringLiteral("Wi-Fi"), QStringLiteral("en0")},
                                    QStringLiteral("10.0.0.50"), QStringLiteral("255.255.255.0"),
                                    QStringLiteral("10.0.0.1"), {}};
    // Saves the same network name and VLAN five times into the given store and reports the median.
    const auto saveOne = [&](SiteStore &target) {
        return median([&] {
            return timed([&] {
                target.save(QStringLiteral("Venue 42 – Hall"), QStringLiteral("VLAN 101"), {}, {}, {}, proposal);
            });
        });
    };
    // *store is the in-memory store left over from the load figure.
    std::printf("save one network (memory):   %8.1f ms\n", saveOne(*store));
    SiteStore onFile(std::make_shared<platform::SettingsUserDefaults>(freshCopy(prefsPath)));
    SiteStore onIni(std::make_shared<IniUserDefaults>(freshCopy(iniPath)));
    // Computed before the printf because argument evaluation order is unspecified. This fixes the
    // order of the ini save relative to the file save.
    const double iniSave = saveOne(onIni);
    std::printf("save one network (file):     %8.1f ms (ini before: %.1f ms)\n", saveOne(onFile), iniSave);

    QByteArray csv;
    // Exports the whole 10,000-network store. Its bytes are reused by both imports below.
    const double exportMs = timed([&] { csv = store->csvBackup().data; });
    std::printf("export CSV:                  %8.1f ms (%.1f MB)\n", exportMs, double(csv.size()) / 1e6);

    SiteStore::ImportResult replaced;
    // Imports into the store the CSV came from, so every record meets a saved one.
    const double importMs = timed([&] { replaced = store->importCSV(csv); });
    std::printf("import CSV (all replace):    %8.1f ms (%d records)\n", importMs, replaced.count);

    // Imports the same CSV into a store with no sites, for comparison with the replacing import.
    SiteStore empty(std::make_shared<fakes::MemoryUserDefaults>());
    SiteStore::ImportResult added;
    const double emptyImportMs = timed([&] { added = empty.importCSV(csv); });
    std::printf("import CSV (empty store):    %8.1f ms (%d records)\n", emptyImportMs, added.count);
    std::printf("export + import:             %8.1f ms\n", exportMs + importMs);
    // peakKilobytes counts this whole process, including the generated networks and JSON still
    // held.
    std::printf("peak memory:                 %8.1f MB\n", double(peakKilobytes()) / 1024.0);
    return 0;
}
