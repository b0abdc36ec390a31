// Stand-in for the Mac's /sbin/ifconfig: `ifconfig -a` (or no argument) and
// `ifconfig <name>`, printed in the Mac's layout from the kernel's view of
// the links.

#include "IfconfigText.h"
#include "Link.h"
#include "StandIn.h"

#include <cstdio>
#include <cstring>

namespace {

void print(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
}

} // namespace

int main(int argc, char **argv)
{
    const bool all = argc == 1 || (argc == 2 && std::strcmp(argv[1], "-a") == 0);
    if (!all && (argc != 2 || argv[1][0] == '-')) {
        std::fprintf(stderr, "usage: ifconfig [-a] [interface]\n");
        return 1;
    }
    const QList<standin::Link> links = standin::readLinks();
    const QString wanted = all ? QString() : QString::fromLocal8Bit(argv[1]);
    bool found = false;
    for (const standin::Link &link : links) {
        if (!all && link.name != wanted)
            continue;
        found = true;
        print(standin::formatInterface(link, standin::readAddresses(link.name)));
    }
    if (!all && !found) {
        std::fprintf(stderr, "ifconfig: interface %s does not exist\n",
                     standin::printable(wanted).toUtf8().constData());
        return 1;
    }
    return 0;
}
