/*
 * Accepts one pf NAT rule of a single fixed form and parses it into a NatRule. anchorScript turns
 * the rule into an nftables script that masquerades the network and guards forwarding through the
 * rescue link. flushScript empties the same chains.
 */
#include "PfRule.h"

#include "StandIn.h"

#include "platform/Ipv4.h"

#include <QRegularExpression>

namespace standin {

std::optional<NatRule> parseNatRule(const QByteArray &text, QString *reason)
{
    // Records the reason only when the caller passed a pointer.
    auto fail = [reason](const QString &why) -> std::optional<NatRule> {
        if (reason)
            *reason = why;
        return std::nullopt;
    };
    QByteArray line = text;
    // One trailing newline is allowed; any other newline is rejected below.
    if (line.endsWith('\n'))
        line.chop(1);
    static const QRegularExpression pattern(
        QStringLiteral("^nat on ([^ ]+) inet from ([0-9.]+)/([0-9]{1,2}) to any -> \\(([^ ]+)\\)$"));
    const QString rule = QString::fromUtf8(line);
    const QRegularExpressionMatch match = pattern.match(rule);
    // $ also matches before a final newline, so the contains check rejects text that still ends in
    // one after the chop.
    if (rule.contains(u'\n') || !match.hasMatch())
        return fail(QStringLiteral("only \"nat on <link> inet from <network>/<prefix> to any -> (<link>)\" is accepted, not: %1")
                        .arg(printable(rule)));
    NatRule parsed;
    parsed.device = match.captured(1);
    // Both link names must be the same and pass isInterfaceName.
    if (!isInterfaceName(parsed.device) || match.captured(4) != parsed.device)
        return fail(QStringLiteral("the rule must name one valid link twice: %1").arg(printable(rule)));
    const QString network = match.captured(2);
    parsed.prefix = match.captured(3).toInt();
    if (!platform::ipv4::isCanonical(network) || parsed.prefix < 1 || parsed.prefix > 31)
        return fail(QStringLiteral("%1/%2 is not a valid network").arg(network, match.captured(3)));
    parsed.network = *platform::ipv4::strictValue(network);
    if (platform::ipv4::networkAddress(parsed.network, platform::ipv4::maskFromPrefix(parsed.prefix)) != parsed.network)
        return fail(QStringLiteral("%1/%2 is not a network address").arg(network).arg(parsed.prefix));
    return parsed;
}

QByteArray anchorScript(const QString &table, const NatRule &rule, const QString &rescueDevice)
{
    const QString network = platform::ipv4::text(rule.network) + u'/' + QString::number(rule.prefix);
    const QString t = QStringLiteral("ip ") + table;
    QString s;
    // nft add does not fail on an existing table or chain. The flushes that follow drop earlier
    // rules, so applying the script again replaces the rules.
    s += QStringLiteral("add table %1\n").arg(t);
    s += QStringLiteral("add chain %1 nat_out { type nat hook postrouting priority srcnat; policy accept; }\n").arg(t);
    s += QStringLiteral("add chain %1 guard { type filter hook forward priority filter; policy accept; }\n").arg(t);
    s += QStringLiteral("flush chain %1 nat_out\n").arg(t);
    s += QStringLiteral("flush chain %1 guard\n").arg(t);
    // Traffic from the network that leaves through the rule's link is masqueraded.
    s += QStringLiteral("add rule %1 nat_out oifname \"%2\" ip saddr %3 masquerade\n").arg(t, rule.device, network);
    // The accept rules come before the drops. Rescue traffic may only go out through the rule's
    // link from the network, and only established or related replies come back.
    s += QStringLiteral("add rule %1 guard iifname \"%2\" oifname \"%3\" ip saddr %4 accept\n")
             .arg(t, rescueDevice, rule.device, network);
    s += QStringLiteral("add rule %1 guard iifname \"%2\" oifname \"%3\" ip daddr %4 ct state established,related accept\n")
             .arg(t, rule.device, rescueDevice, network);
    s += QStringLiteral("add rule %1 guard iifname \"%2\" drop\n").arg(t, rescueDevice);
    s += QStringLiteral("add rule %1 guard oifname \"%2\" drop\n").arg(t, rescueDevice);
    return s.toUtf8();
}

QByteArray flushScript(const QString &table)
{
    const QString t = QStringLiteral("ip ") + table;
    // Only rules are removed; the table and both chains remain.
    return QStringLiteral("flush chain %1 nat_out\nflush chain %1 guard\n").arg(t).toUtf8();
}

} // namespace standin
