// Times one refresh of the Cable & Link page (the interface tool plus the
// counters) on one link of this machine, beside `ip -s link` and `ethtool`
// on the same link. Usage: bench_cable [link] [rounds]

#include "platform/FieldLinks.h"
#include "platform/LinkCounters.h"
#include "platform/ProgramRunner.h"
#include "platform/ToolRunner.h"
#include "tools/CableCheckService.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// The first field link, else the first link that is not loopback.
QString pickLink()
{
    const QStringList names = QDir(QStringLiteral("/sys/class/net")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    platform::SysfsFieldLinks links;
    for (const QString &name : names) {
        if (links.isFieldLink(name))
            return name;
    }
    for (const QString &name : names) {
        if (name != QLatin1String("lo"))
            return name;
    }
    return QStringLiteral("lo");
}

double medianMs(int rounds, const std::function<bool()> &work, bool *ok)
{
    std::vector<qint64> nanos;
    QElapsedTimer clock;
    *ok = true;
    for (int i = 0; i < rounds; ++i) {
        clock.start();
        *ok = work() && *ok;
        nanos.push_back(clock.nsecsElapsed());
    }
    std::sort(nanos.begin(), nanos.end());
    return nanos[nanos.size() / 2] / 1e6;
}

void row(const char *what, int rounds, const std::function<bool()> &work)
{
    bool ok = false;
    const double ms = medianMs(rounds, work, &ok);
    std::printf("  %-34s %8.3f ms%s\n", what, ms, ok ? "" : "   (failed)");
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString link = argc > 1 ? QString::fromLocal8Bit(argv[1]) : pickLink();
    const int rounds = argc > 2 ? std::max(1, atoi(argv[2])) : 25;
    auto tools = platform::defaultToolRunner();
    auto counters = platform::defaultLinkCounters();

    const CableCheckService::ToolOutput sample = CableCheckService::runIfconfig(link, *tools);
    std::printf("link %s: %s, counters %s\n", qPrintable(link),
                sample.ok() ? qPrintable(CableCheckService::lineValue(QStringLiteral("media:"), *sample.output)
                                             .value_or(QStringLiteral("no media line")))
                            : qPrintable(sample.error.description()),
                counters->counters(link) ? "readable" : "not readable");
    std::printf("median of %d rounds\n", rounds);
    row("one refresh (ifconfig + counters)", rounds, [&] {
        const bool ran = CableCheckService::runIfconfig(link, *tools).ok();
        CableCheckService::readCounters(link, *counters);
        return ran;
    });
    row("  ifconfig stand-in alone", rounds, [&] { return CableCheckService::runIfconfig(link, *tools).ok(); });
    row("  counters alone", rounds, [&] { return counters->counters(link).has_value(); });
    row("ip -s link show dev <link>", rounds, [&] {
        return platform::runProgram(QStringLiteral("ip"), {"-s", "link", "show", "dev", link}).succeeded();
    });
    row("ethtool <link>", rounds, [&] {
        // ethtool exits non-zero when a driver cannot tell some of its settings.
        return platform::runProgram(QStringLiteral("ethtool"), {link}).started;
    });
    return 0;
}
