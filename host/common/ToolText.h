#pragma once

#include <QByteArray>
#include <QList>
#include <QStringList>

#include <optional>

// The Mac layouts the ping and traceroute stand-ins print, rewritten line by
// line from what iputils ping and traceroute print on Debian.
namespace standin {

// The command line the system runs ping with, checked.
struct PingRequest {
    QString interval;   // seconds, as given ("0.5", "1")
    int waitMs = 0;     // per-probe wait, milliseconds
    int count = 0;      // 0: until interrupted
    QString target;
};
// "-n -i <interval> -W <ms> [-c <count>] <target>", or none.
std::optional<PingRequest> parsePingArguments(const QStringList &arguments);
// The arguments for Debian's ping (after its path).
QStringList debianPingArguments(const PingRequest &request);

// The command line the system runs traceroute with, checked.
struct TraceRequest {
    int maxHops = 0;
    int waitSeconds = 0;
    QString target;
};
// "-n -m <hops> -w <seconds> <target>", or none.
std::optional<TraceRequest> parseTraceArguments(const QStringList &arguments);
QStringList debianTraceArguments(const TraceRequest &request);

// Rewrites ping's standard output, one line (without its newline) at a time,
// into zero or one Mac line. Sequence numbers start at 0, probes that got no
// answer read "Request timeout for icmp_seq N", ICMP errors read
// "92 bytes from A: <message>", and replies later than the wait are dropped
// as the Mac's ping drops them.
class PingRewriter {
public:
    explicit PingRewriter(int waitMs) : m_waitMs(waitMs) {}
    std::optional<QByteArray> rewrite(const QByteArray &line) const;

private:
    int m_waitMs;
};

} // namespace standin
