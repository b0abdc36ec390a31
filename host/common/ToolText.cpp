/*
 * Checks the ping and traceroute command lines the system passes, turns them into argument lists
 * for Debian's ping and traceroute, and rewrites Debian ping output into the Mac layout.
 * parsePingArguments and parseTraceArguments accept one fixed argument order and return nothing on
 * any deviation. Their results feed debianPingArguments and debianTraceArguments, which put "-4
 * -n" first and "--" right before the target. PingRewriter is built with the request's wait in
 * milliseconds and takes one output line at a time. It keeps no state between lines.
 */
#include "ToolText.h"

#include <QRegularExpression>

namespace standin {

namespace {

// The pattern allows only 1 to 9 ASCII digits, with no sign and no spaces, so toInt cannot
// overflow an int (the largest is 999999999). Leading zeros pass, so "0600" reads as 600. Values
// outside [low, high] give nothing.
std::optional<int> boundedInteger(const QString &text, int low, int high)
{
    static const QRegularExpression digits(QStringLiteral("\\A[0-9]{1,9}\\z"));
    if (!digits.match(text).hasMatch())
        return std::nullopt;
    const int value = text.toInt();
    if (value < low || value > high)
        return std::nullopt;
    return value;
}

// A leading '-' is refused so the target can never be read as an option. Names longer than 253
// characters are refused as well.
bool isTarget(const QString &text)
{
    // The system never hands over an option or an empty name; the tool is
    // run with "--" before the target all the same.
    return !text.isEmpty() && !text.startsWith(QLatin1Char('-')) && text.size() <= 253;
}

// Debian numbers probes from 1, the Mac from 0.
QByteArray macSequence(const QByteArray &debian)
{
    // "1" becomes "0". "0", negative numbers and text that does not parse are returned unchanged.
    bool ok = false;
    const qlonglong value = debian.toLongLong(&ok);
    return ok && value > 0 ? QByteArray::number(value - 1) : debian;
}

} // namespace

std::optional<PingRequest> parsePingArguments(const QStringList &arguments)
{
    // With 6 arguments the target sits at index 5. With 8 arguments, index 5 must be "-c", the
    // count is at 6 and the target at 7. Indexes 0, 1 and 3 are fixed flags in both forms.
    if ((arguments.size() != 6 && arguments.size() != 8) || arguments[0] != QLatin1String("-n")
        || arguments[1] != QLatin1String("-i") || arguments[3] != QLatin1String("-W"))
        return std::nullopt;
    PingRequest request;
    static const QRegularExpression interval(QStringLiteral("\\A[0-9]{1,2}(\\.[0-9]{1,3})?\\z"));
    if (!interval.match(arguments[2]).hasMatch())
        return std::nullopt;
    const double seconds = arguments[2].toDouble();
    if (seconds < 0.2 || seconds > 60)
        return std::nullopt;
    // The interval text is kept exactly as given and passed on verbatim to Debian's ping.
    request.interval = arguments[2];
    const auto wait = boundedInteger(arguments[4], 1, 60000);
    if (!wait)
        return std::nullopt;
    request.waitMs = *wait;
    if (arguments.size() == 8) {
        if (arguments[5] != QLatin1String("-c"))
            return std::nullopt;
        const auto count = boundedInteger(arguments[6], 1, 1000000);
        if (!count)
            return std::nullopt;
        request.count = *count;
    }
    // last() is the target in both accepted lengths.
    request.target = arguments.last();
    if (!isTarget(request.target))
        return std::nullopt;
    return request;
}

// The wait is converted with 'g' and 6 digits, so 1500 ms gives "1.5" and 60000 gives "60". A
// count of 0 omits -c, so ping runs until interrupted.
QStringList debianPingArguments(const PingRequest &request)
{
    // -W is in seconds here; -O reports each probe that got no answer before
    // the next one goes out, which is what the Mac prints as a timeout.
    QStringList arguments{QStringLiteral("-4"), QStringLiteral("-n"), QStringLiteral("-O"),
                          QStringLiteral("-i"), request.interval,
                          QStringLiteral("-W"), QString::number(request.waitMs / 1000.0, 'g', 6)};
    if (request.count > 0)
        arguments << QStringLiteral("-c") << QString::number(request.count);
    arguments << QStringLiteral("--") << request.target;
    return arguments;
}

std::optional<TraceRequest> parseTraceArguments(const QStringList &arguments)
{
    if (arguments.size() != 6 || arguments[0] != QLatin1String("-n") || arguments[1] != QLatin1String("-m")
        || arguments[3] != QLatin1String("-w"))
        return std::nullopt;
    // Hops must be 1 to 255 and the wait 1 to 60 seconds. Both pass through unchanged, because
    // traceroute's -w is already in seconds.
    const auto hops = boundedInteger(arguments[2], 1, 255);
    const auto wait = boundedInteger(arguments[4], 1, 60);
    if (!hops || !wait || !isTarget(arguments[5]))
        return std::nullopt;
    return TraceRequest{*hops, *wait, arguments[5]};
}

QStringList debianTraceArguments(const TraceRequest &request)
{
    return {QStringLiteral("-4"), QStringLiteral("-n"), QStringLiteral("-m"), QString::number(request.maxHops),
            QStringLiteral("-w"), QString::number(request.waitSeconds), QStringLiteral("--"), request.target};
}

// The patterns are tried in order and the first match decides. The result is empty only for a
// reply later than the wait. A line that matches nothing is returned byte for byte, which covers
// blank lines and the statistics heading.
std::optional<QByteArray> PingRewriter::rewrite(const QByteArray &line) const
{
    // PING 192.0.2.7 (192.0.2.7) 56(84) bytes of data.
    static const QRegularExpression header(QStringLiteral("\\APING (\\S+) \\(([^)]*)\\) (\\d+)\\(\\d+\\) bytes of data\\.\\z"));
    // 64 bytes from 192.0.2.7: icmp_seq=1 ttl=64 time=0.051 ms
    static const QRegularExpression reply(QStringLiteral("\\A(\\d+ bytes from [^:]*: )icmp_seq=(\\d+)( .*time=)([0-9.]+)( ms.*)\\z"));
    // no answer yet for icmp_seq=3
    static const QRegularExpression noAnswer(QStringLiteral("\\Ano answer yet for icmp_seq=(\\d+)\\z"));
    // From 192.0.2.1 icmp_seq=2 Destination Host Unreachable
    static const QRegularExpression icmpError(QStringLiteral("\\AFrom (\\S+) icmp_seq=\\d+ (.+)\\z"));
    // 4 packets transmitted, 3 received, +1 errors, 25% packet loss, time 3004ms
    static const QRegularExpression summary(QStringLiteral("\\A(\\d+) packets transmitted, (\\d+) received(, \\+\\d+ duplicates)?"));
    // rtt min/avg/max/mdev = 0.051/0.060/0.071/0.008 ms
    static const QRegularExpression rtt(QStringLiteral("\\Artt min/avg/max/mdev = ([0-9./]+) ms"));

    const QString text = QString::fromUtf8(line);
    // The second byte count, "(84)", is dropped. The Mac header shows only the data size.
    if (const auto m = header.match(text); m.hasMatch())
        return QStringLiteral("PING %1 (%2): %3 data bytes").arg(m.captured(1), m.captured(2), m.captured(3)).toUtf8();
    if (const auto m = reply.match(text); m.hasMatch()) {
        bool ok = false;
        const double ms = m.captured(4).toDouble(&ok);
        // A reply later than the wait is dropped: with a wait of 1000, "time=1000.4" gives
        // nothing. A time that does not parse keeps the line.
        if (ok && ms > m_waitMs)
            return std::nullopt;
        return (m.captured(1) + QStringLiteral("icmp_seq=") + QString::fromLatin1(macSequence(m.captured(2).toLatin1()))
                + m.captured(3) + m.captured(4) + m.captured(5))
            .toUtf8();
    }
    if (const auto m = noAnswer.match(text); m.hasMatch())
        return "Request timeout for icmp_seq " + macSequence(m.captured(1).toLatin1());
    if (const auto m = icmpError.match(text); m.hasMatch())
        return QStringLiteral("92 bytes from %1: %2").arg(m.captured(1), m.captured(2)).toUtf8();
    // The pattern is anchored only at the start. Whatever follows the optional duplicates part
    // ("+1 errors", the loss, the time) is dropped, and the loss is computed again. For example, 4
    // sent and 3 received gives "25.0% packet loss". Received at or above sent gives 0.0, and 0
    // sent adds no loss field.
    if (const auto m = summary.match(text); m.hasMatch()) {
        const qlonglong sent = m.captured(1).toLongLong();
        const qlonglong received = m.captured(2).toLongLong();
        QString out = QStringLiteral("%1 packets transmitted, %2 packets received").arg(sent).arg(received);
        if (m.hasCaptured(3))
            out += m.captured(3);
        if (sent > 0) {
            const double loss = sent > received ? double(sent - received) * 100.0 / double(sent) : 0.0;
            out += QStringLiteral(", %1% packet loss").arg(loss, 0, 'f', 1);
        }
        return out.toUtf8();
    }
    // The four values are copied as they are. Only the mdev label becomes stddev.
    if (const auto m = rtt.match(text); m.hasMatch())
        return QStringLiteral("round-trip min/avg/max/stddev = %1 ms").arg(m.captured(1)).toUtf8();
    return line;
}

} // namespace standin
