// Sites workspace figures for 10,000 saved networks (1,000 sites of ten):
// the search's time per keystroke while a query is typed (the filter alone,
// and on the page: filter, list model and list layout), and the time to
// build the list (the page with its first layout, and the list again after
// a store change). Medians and worst cases; run offscreen.

#include "FakeAppEnvironment.h"
#include "MemoryUserDefaults.h"

#include "app/AppTheme.h"
#include "live-state/NetworkMonitor.h"
#include "network-config/NetworkConfigurator.h"
#include "sites-workspace/SiteListModel.h"
#include "sites-workspace/SiteSearch.h"
#include "sites-workspace/views/SiteListView.h"
#include "sites-workspace/views/SitesView.h"
#include "sites/SiteBackup.h"
#include "sites/SiteStore.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int networkCount = 10000;

QList<SiteProfile> makeNetworks()
{
    // A fixed base time, so every run gives the networks the same update times, one second apart
    // by index.
    const QDateTime base = QDateTime::fromSecsSinceEpoch(1735689600, Qt::UTC);
    // Five place names. The site name takes i / 10 % 5 from this table, so the ten networks of one
    // site share a place.
    static const char *places[] = {"Harbour Hall", "Ballroom, East", "Pier Theatre", "Civic Centre", "Arena"};
    QList<SiteProfile> list;
    list.reserve(networkCount);
    for (int i = 0; i < networkCount; ++i) {
        SiteProfile p;
        p.id = QUuid::createUuid();
        // Ten consecutive networks share a name, which gives the 1,000 sites. For example, i = 423
        // gives i / 10 = 42 and 42 % 5 = 2, so the name is "Pier Theatre 42". Harbour Hall comes
        // back every fifth site: 0, 5, … 420, 425.
        p.name = QStringLiteral("%1 %2").arg(QLatin1String(places[i / 10 % 5])).arg(i / 10);
        // The ten networks of a site are told apart by name: VLAN 100 to VLAN 109.
        p.networkName = QStringLiteral("VLAN %1").arg(100 + i % 10);
        p.serviceName = p.hardwarePort = QStringLiteral("USB 10/100/1000 LAN");
        p.device = QStringLiteral("en7");
        // Each index gets its own /24 prefix. For example, i = 423 gives 423 / 256 = 1 and 423 %
        // 256 = 167, so the prefix is "10.1.167.". The pair stays unique below 65,536 networks.
        const QString prefix = QStringLiteral("10.%1.%2.").arg(i / 256 % 256).arg(i % 256);
        p.address = prefix + QLatin1String("20");
        p.subnetMask = QStringLiteral("255.255.255.0");
        p.router = prefix + QLatin1String("1");
        p.updatedAt = base.addSecs(i);
        p.scanStart = prefix + QLatin1String("1");
        p.scanEnd = prefix + QLatin1String("254");
        // Only even-indexed networks have a saved IP profile, so half of them do.
        p.hasSavedIPProfile = i % 2 == 0;
        // The location cycles through "Region 0" to "Region 36" (i % 37).
        p.location = QStringLiteral("Region %1").arg(i % 37);
        list.append(p);
    }
    return list;
}

// Collects samples in milliseconds. median() sorts them in place. For an even count it picks the
// upper middle: for four samples it takes index 2.
struct Figures {
    std::vector<double> ms;
    void add(double value) { ms.push_back(value); }
    // An empty set of samples reports 0 rather than reading out of range.
    double median()
    {
        std::sort(ms.begin(), ms.end());
        return ms.empty() ? 0 : ms[ms.size() / 2];
    }
    double worst() { return ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end()); }
};

double elapsedMs(const QElapsedTimer &timer)
{
    // nsecsElapsed is used for sub-millisecond resolution, since keystroke figures print to the
    // microsecond.
    return double(timer.nsecsElapsed()) / 1e6;
}

// The prefixes of a query, as typed one key at a time, then erased again.
QStringList keystrokes(const QString &query)
{
    // "10.12.7" (7 characters) yields 7 growing prefixes and then 7 shrinking ones of lengths 6
    // down to 0. That is 14 texts, the last of them the empty query.
    QStringList texts;
    for (int i = 1; i <= query.size(); ++i)
        texts.append(query.left(i));
    for (int i = query.size() - 1; i >= 0; --i)
        texts.append(query.left(i));
    return texts;
}

} // namespace

int main(int argc, char **argv)
{
    // This must be set before QApplication is constructed, because the platform plugin is chosen
    // then.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    AppTheme::apply();

    // The fake app gives the monitor and configurator one Ethernet service on en5 with a matching
    // interface, so the page can be built without a real machine.
    fakes::FakeApp fake;
    fake.setup->services = {{"Ethernet", "Ethernet", "en5", "DHCP Configuration", "192.0.2.61", "255.255.255.0",
                             "192.0.2.1", {}}};
    fake.machine.addInterface("en5", "192.0.2.61");
    const AppEnvironment env = fake.environment();
    NetworkMonitor monitor(env.monitorReaders);
    NetworkConfigurator configurator(env.tools, env.defaults, env.authorization, env.links);
    SiteStore store(env.defaults);
    // The store is filled through the CSV backup path: the generated networks are written as a
    // backup and imported. The printed counts come from the import result and from the store.
    const SiteStore::ImportResult imported = store.importCSV(SiteBackup::write(makeNetworks()).data);
    std::printf("Sites workspace benchmark: %d networks in %d sites\n", imported.count, store.siteCount());

    // Four queries of 15, 7, 9 and 12 characters. Through keystrokes() they give 30 + 14 + 18 + 24
    // = 86 texts per pass: 430 filter samples over five passes, and 86 on the page.
    const QStringList queries = {QStringLiteral("harbour hall 42"), QStringLiteral("10.12.7"),
                                 QStringLiteral("region 36"), QStringLiteral("zzz no match")};

    // The filter alone.
    SiteSearch search;
    QElapsedTimer timer;
    Figures index;
    // Rebuilding the index from the store's sites is timed five times. Only the median is printed.
    for (int run = 0; run < 5; ++run) {
        timer.start();
        search.setSites(store.sites());
        index.add(elapsedMs(timer));
    }
    Figures filter;
    for (int run = 0; run < 5; ++run) {
        for (const QString &query : queries) {
            for (const QString &text : keystrokes(query)) {
                timer.restart();
                const QList<int> rows = search.matches(text);
                filter.add(elapsedMs(timer));
                // The matched rows are kept only so the call is made; they are not used.
                Q_UNUSED(rows);
            }
        }
    }
    std::printf("  search index (case-folded texts, once per store change): median %.1f ms\n", index.median());
    std::printf("  search per keystroke, filter only:  median %.3f ms, worst %.3f ms (%zu keystrokes)\n",
                filter.median(), filter.worst(), filter.ms.size());

    // The page: the list built and laid out.
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    // A fixed window size keeps the list's layout work the same from run to run.
    window.resize(1180, 800);
    // The build figure covers constructing the page, showing it, the events that follow and one
    // forced layout of the list.
    timer.restart();
    auto *view = new SitesView(&store, &configurator, &monitor,
                               {env.filePanel, env.clipboard, env.tools, {}}, &window);
    layout->addWidget(view);
    window.show();
    QApplication::processEvents();
    // doItemsLayout lays the items out now instead of on a later event, so the layout cost falls
    // inside the timed span.
    view->siteList()->doItemsLayout();
    const double buildMs = elapsedMs(timer);
    std::printf("  list build (page with %d rows, shown and laid out): %.1f ms\n", view->siteModel()->rowCount(),
                buildMs);

    // The store announces a change; the page rebuilds its list from it.
    Figures rebuild;
    for (int run = 0; run < 5; ++run) {
        timer.restart();
        // The signal is emitted directly, as the store would after a change. processEvents then
        // lets any queued follow-up work run inside the timing.
        emit store.sitesChanged();
        QApplication::processEvents();
        view->siteList()->doItemsLayout();
        rebuild.add(elapsedMs(timer));
    }
    std::printf("  list rebuild after a store change (search index, model, layout): median %.1f ms, worst %.1f ms\n",
                rebuild.median(), rebuild.worst());

    Figures page;
    for (const QString &query : queries) {
        for (const QString &text : keystrokes(query)) {
            timer.restart();
            // Events are not processed here: only the work done within setText and the forced
            // layout counts toward each keystroke.
            view->searchField()->setText(text);
            view->siteList()->doItemsLayout();
            page.add(elapsedMs(timer));
        }
    }
    std::printf("  search per keystroke on the page (filter, model, list layout): median %.2f ms, worst %.2f ms\n",
                page.median(), page.worst());
    return 0;
}
