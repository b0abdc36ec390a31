/*
 * Lists the mappable network fields with their picker labels and header keywords, and builds the
 * automatic mapping from a table's headers. fields() holds the table in declaration order.
 * gridOrder() arranges the same entries for the picker grid. The constructor normalises each
 * header with sites::normalizedName and, for each field, stores the first matching column through
 * the field's pointer to member.
 */
#include "sites/ImportMapping.h"

#include "sites/SiteNames.h"

namespace {

// Keywords are compared verbatim with normalised headers, so each must be written in the form
// normalizedName produces.
ImportMapping::Field field(int ImportMapping::*member, const char *label, std::initializer_list<const char *> words)
{
    QStringList keywords;
    for (const char *word : words)
        keywords.append(QString::fromLatin1(word));
    return {member, QString::fromUtf8(label), keywords};
}

} // namespace

const QList<ImportMapping::Field> &ImportMapping::fields()
{
    // The list is built once, on the first call. gridOrder() indexes into it by position, so
    // reordering it changes the grid.
    static const QList<Field> list = {
        field(&ImportMapping::site, "Site", {"site", "sitename", "venue", "clientsite"}),
        field(&ImportMapping::network, "Network / floor", {"network", "networkname", "subnetname", "vlanname", "zone"}),
        field(&ImportMapping::location, "Location", {"location", "sitelocation", "city"}),
        field(&ImportMapping::branch, "Branch", {"branch", "branchname"}),
        field(&ImportMapping::area, "Area", {"area", "areaname", "floor", "room"}),
        field(&ImportMapping::subnet, "Subnet / CIDR",
              {"subnet", "cidr", "networkaddress", "iprange", "scanrange", "subnetcidr", "networkrange"}),
        field(&ImportMapping::mask, "Subnet mask", {"mask", "subnetmask", "netmask"}),
        field(&ImportMapping::gateway, "Gateway", {"gateway", "router", "defaultgateway", "gatewayip"}),
        field(&ImportMapping::deviceIP, "Device IP", {"deviceip", "deviceaddress", "hostip", "ipaddress", "ip"}),
        field(&ImportMapping::hostname, "Device name", {"hostname", "devicename", "host", "equipment", "devicelabel"}),
        field(&ImportMapping::mac, "MAC", {"mac", "macaddress", "hardwareaddress"}),
        field(&ImportMapping::vendor, "Vendor", {"vendor", "manufacturer", "make"}),
    };
    return list;
}

const QList<ImportMapping::Field> &ImportMapping::gridOrder()
{
    static const QList<Field> list = [] {
        const QList<Field> &all = fields();
        // site, network, subnet; location, branch, area; mask, gateway,
        // device IP; device name, MAC, vendor.
        QList<Field> ordered;
        // These are positions in fields(): 5 is subnet, and 2 to 4 are location, branch and area.
        for (const int i : {0, 1, 5, 2, 3, 4, 6, 7, 8, 9, 10, 11})
            ordered.append(all[i]);
        return ordered;
    }();
    return list;
}

ImportMapping::ImportMapping(const QStringList &headers)
{
    QStringList normalised;
    normalised.reserve(headers.size());
    for (const QString &header : headers)
        normalised.append(sites::normalizedName(header));
    // Fields are matched independently, so one column can feed several fields. A field with no
    // matching header stays -1.
    for (const Field &f : fields()) {
        for (qsizetype i = 0; i < normalised.size(); ++i) {
            if (f.keywords.contains(normalised[i])) {
                this->*f.member = int(i);
                // Breaking at the first match makes the leftmost header win when two headers match
                // the same field.
                break;
            }
        }
    }
}
