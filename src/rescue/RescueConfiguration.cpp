/*
 * Builds the DHCP server's configuration as UTF-8 XML property-list bytes from a validated
 * proposal and a list of candidate name servers. Three local helpers turn an address into a
 * canonical dotted quad, write one escaped element, and write an indented array of strings.
 * rescueConfiguration joins these by hand with tab indentation rather than through a serialiser.
 * Any address that does not canonicalise is written as an empty string.
 */
#include "rescue/RescueConfiguration.h"

#include "platform/Ipv4.h"

namespace ip = platform::ipv4;

namespace {

QString quad(const QString &text)
{
    // An address with no canonical form becomes an empty string; the name-server loop drops these,
    // but other callers write them as they are.
    return ip::canonical(text).value_or(QString());
}

QString element(const char *name, const QString &text)
{
    // Only the text is escaped, so a value such as "a<b" comes out as "<string>a&lt;b</string>";
    // the tag name is not escaped, so callers pass fixed names.
    return QStringLiteral("<%1>%2</%1>").arg(QLatin1String(name), text.toHtmlEscaped());
}

QString stringArray(const QStringList &values, const QString &indent)
{
    // The opening tag has no indent because each caller writes the indent before calling; items
    // sit one tab deeper, and the closing tag has no newline, which the caller adds. An empty list
    // gives "<array>\n" + indent + "</array>".
    QString out = QStringLiteral("<array>\n");
    for (const QString &value : values)
        out += indent + QStringLiteral("\t") + element("string", value) + u'\n';
    return out + indent + QStringLiteral("</array>");
}

} // namespace

QByteArray rescueConfiguration(const RescueDHCPProposal &proposal, const QStringList &dnsServers)
{
    // A failed parse falls back to 0; rescueProposal has already rejected addresses that do not
    // parse, so this matters only for proposals built another way.
    const std::uint32_t server = ip::rescueValue(proposal.serverAddress).value_or(0);
    const std::uint32_t mask = ip::rescueValue(proposal.subnetMask).value_or(0);
    const QString device = proposal.service.device;
    QStringList servers;
    // Duplicates are detected after canonicalisation, and the cap of three counts only kept
    // entries, so rejected or repeated candidates take no slot.
    for (const QString &candidate : dnsServers) {
        const QString canonical = quad(candidate);
        if (!canonical.isEmpty() && !servers.contains(canonical) && servers.size() < 3)
            servers << canonical;
    }

    // Keys in the order the platform's serialiser writes them (sorted).
    const QString t3 = QStringLiteral("\t\t\t");
    QString subnet;
    subnet += t3 + element("key", QStringLiteral("allocate")) + u'\n' + t3 + QStringLiteral("<true/>\n");
    // Router and name servers are written only when sharing; without sharing, a client gets an
    // address but no gateway or resolver.
    if (proposal.sharing) {
        subnet += t3 + element("key", QStringLiteral("dhcp_domain_name_server")) + u'\n' + t3 + stringArray(servers, t3) + u'\n';
        subnet += t3 + element("key", QStringLiteral("dhcp_router")) + u'\n' + t3 + element("string", quad(proposal.serverAddress)) + u'\n';
    }
    // Both lease limits hold the same value, so every lease has one fixed length: for example, 2
    // hours gives 7200 for both.
    subnet += t3 + element("key", QStringLiteral("lease_max")) + u'\n' + t3 + element("integer", QString::number(proposal.leaseSeconds)) + u'\n';
    subnet += t3 + element("key", QStringLiteral("lease_min")) + u'\n' + t3 + element("integer", QString::number(proposal.leaseSeconds)) + u'\n';
    subnet += t3 + element("key", QStringLiteral("name")) + u'\n' + t3 + element("string", QStringLiteral("Sonvale Device Rescue")) + u'\n';
    subnet += t3 + element("key", QStringLiteral("net_address")) + u'\n' + t3 + element("string", ip::text(server & mask)) + u'\n';
    subnet += t3 + element("key", QStringLiteral("net_mask")) + u'\n' + t3 + element("string", quad(proposal.subnetMask)) + u'\n';
    subnet += t3 + element("key", QStringLiteral("net_range")) + u'\n' + t3
        + stringArray({quad(proposal.rangeStart), quad(proposal.rangeEnd)}, t3) + u'\n';

    QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                 "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                                 "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                                 "<plist version=\"1.0\">\n<dict>\n");
    // The Subnets entry comes first and the remaining top-level keys follow in sorted order,
    // matching the subnet keys above.
    xml += QStringLiteral("\t<key>Subnets</key>\n\t<array>\n\t\t<dict>\n") + subnet + QStringLiteral("\t\t</dict>\n\t</array>\n");
    xml += QStringLiteral("\t<key>bootp_enabled</key>\n\t<array/>\n");
    // The same one-element array naming the Ethernet device is written for both this key and
    // dhcp_enabled.
    xml += QStringLiteral("\t<key>detect_other_dhcp_server</key>\n\t") + stringArray({device}, QStringLiteral("\t")) + u'\n';
    xml += QStringLiteral("\t<key>dhcp_enabled</key>\n\t") + stringArray({device}, QStringLiteral("\t")) + u'\n';
    xml += QStringLiteral("\t<key>use_server_config_for_dhcp_options</key>\n\t<false/>\n");
    xml += QStringLiteral("</dict>\n</plist>\n");
    // UTF-8 encoding matches the encoding declared in the XML header.
    return xml.toUtf8();
}
