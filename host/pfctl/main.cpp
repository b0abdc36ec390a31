// Stand-in for the Mac's /sbin/pfctl: the packet-filter calls of internet
// sharing, on an nftables table of our own. It never flushes the ruleset and
// never reads, reloads or changes another table.
//
//   pfctl -s nat                          "nat-anchor "com.apple/*" all" while our table exists
//   pfctl -q -f /etc/pf.conf              creates our table (reads no file)
//   pfctl -q -a com.apple/sonvale -f -    loads the one NAT rule from stdin, with the forward guard
//   pfctl -q -a com.apple/sonvale -F all  empties our chains
//   pfctl -E                              "Token : <n>" on stderr; takes a reference
//   pfctl -q -X <token>                   releases it; the last release deletes our table

#include "PfRule.h"
#include "StandIn.h"

#include "platform/Ipv4.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryFile>

#include <cstdio>
#include <unistd.h>

using namespace standin;

namespace {

// Every query and change filters on family ip together with this name, so no other table is read
// or altered.
const QString kTable = QStringLiteral("corvane_pf");
// The load and flush commands are accepted only when the anchor argument matches this exactly.
const QString kAnchor = QStringLiteral("com.apple/sonvale");
const QString kNft = QStringLiteral("/usr/sbin/nft");
// loadAnchor reads one byte more than this limit, so input of 4097 bytes or longer fails instead
// of being silently cut.
constexpr qint64 kMaxRuleBytes = 4096;

// Thrown only through fail and caught only in main, which prints the message on stderr and exits
// with 1.
struct Failure {
    QString message;
};

[[noreturn]] void fail(const QString &message)
{
    throw Failure{message};
}

// Each nft call runs with a 20-second timeout.
ToolResult nft(const QStringList &arguments)
{
    platform::RunOptions options;
    options.timeoutMs = 20000;
    return runProgram(kNft, arguments, options);
}

// Keeps only the first line of nft's trimmed stderr and passes it through printable; an empty
// stderr gives a fixed message instead.
QString why(const ToolResult &result)
{
    const QString text = QString::fromLocal8Bit(result.standardError).trimmed().section(u'\n', 0, 0);
    return text.isEmpty() ? QStringLiteral("nft failed") : printable(text);
}

// One nft transaction from a script file (all or nothing).
void apply(const QByteArray &script)
{
    // The temporary file is deleted when it goes out of scope, which is after nft has read it. It
    // has to be flushed first because nft opens it by name, and a short write fails here.
    QTemporaryFile file;
    if (!file.open() || file.write(script) != script.size() || !file.flush())
        fail(QStringLiteral("pfctl: cannot write the rules for nft"));
    const ToolResult result = nft({QStringLiteral("-f"), file.fileName()});
    if (!result.succeeded())
        fail(QStringLiteral("pfctl: %1").arg(why(result)));
}

// Runs `nft -j list <what>` and returns the "nftables" array. Unparsable output comes back as an
// empty array, which callers treat as nothing listed.
QJsonArray listing(const QStringList &what)
{
    const ToolResult result = nft(QStringList{QStringLiteral("-j"), QStringLiteral("list")} + what);
    if (!result.succeeded())
        fail(QStringLiteral("pfctl: %1").arg(why(result)));
    return QJsonDocument::fromJson(result.standardOutput).object().value(QStringLiteral("nftables")).toArray();
}

bool tableExists()
{
    // Entries that are not tables give an empty object, so they never match.
    for (const QJsonValue &entry : listing({QStringLiteral("tables")})) {
        const QJsonObject table = entry.toObject().value(QStringLiteral("table")).toObject();
        if (table.value(QStringLiteral("family")).toString() == QStringLiteral("ip")
            && table.value(QStringLiteral("name")).toString() == kTable)
            return true;
    }
    return false;
}

QStringList ourChains()
{
    QStringList names;
    // Returns the names of our table's chains in listing order.
    for (const QJsonValue &entry : listing({QStringLiteral("chains")})) {
        const QJsonObject chain = entry.toObject().value(QStringLiteral("chain")).toObject();
        if (chain.value(QStringLiteral("family")).toString() == QStringLiteral("ip")
            && chain.value(QStringLiteral("table")).toString() == kTable)
            names << chain.value(QStringLiteral("name")).toString();
    }
    return names;
}

// Another table whose forward chain drops by policy (a container host's
// firewall) would drop the shared traffic whatever our table allows.
void refuseDroppingForwardChains()
{
    // Chains in our own table are skipped. Any other chain, in any family, that hooks forward with
    // policy drop stops the load before anything is applied.
    for (const QJsonValue &entry : listing({QStringLiteral("chains")})) {
        const QJsonObject chain = entry.toObject().value(QStringLiteral("chain")).toObject();
        if (chain.value(QStringLiteral("table")).toString() == kTable
            && chain.value(QStringLiteral("family")).toString() == QStringLiteral("ip"))
            continue;
        if (chain.value(QStringLiteral("hook")).toString() == QStringLiteral("forward")
            && chain.value(QStringLiteral("policy")).toString() == QStringLiteral("drop")) {
            fail(QStringLiteral("pfctl: the firewall table %1 %2 drops forwarded traffic (chain %3), so internet sharing "
                                "cannot pass it")
                     .arg(printable(chain.value(QStringLiteral("family")).toString()),
                          printable(chain.value(QStringLiteral("table")).toString()),
                          printable(chain.value(QStringLiteral("name")).toString())));
        }
    }
}

// The link that holds an address in the shared network: the rescue link.
QString rescueLink(const NatRule &rule)
{
    // `ip -j -4 addr show` gives a JSON array of links, each with its addr_info list.
    const ToolResult result = runIp({QStringLiteral("-j"), QStringLiteral("-4"), QStringLiteral("addr"), QStringLiteral("show")});
    if (!result.succeeded())
        fail(QStringLiteral("pfctl: cannot list the links' addresses"));
    const std::uint32_t mask = platform::ipv4::maskFromPrefix(rule.prefix);
    QStringList found;
    for (const QJsonValue &link : QJsonDocument::fromJson(result.standardOutput).array()) {
        const QString name = link.toObject().value(QStringLiteral("ifname")).toString();
        // The rule's own outgoing device is never a candidate, and neither is any name that fails
        // isInterfaceName.
        if (name == rule.device || !isInterfaceName(name))
            continue;
        for (const QJsonValue &info : link.toObject().value(QStringLiteral("addr_info")).toArray()) {
            const auto address = platform::ipv4::strictValue(info.toObject().value(QStringLiteral("local")).toString());
            // The contains check counts a link with two addresses in the network only once.
            if (address && (*address & mask) == rule.network && !found.contains(name))
                found << name;
        }
    }
    const QString network = platform::ipv4::text(rule.network) + u'/' + QString::number(rule.prefix);
    // Exactly one link must match; zero links and two or more links each fail with their own
    // message.
    if (found.size() != 1)
        fail(found.isEmpty() ? QStringLiteral("pfctl: no link holds an address in %1").arg(network)
                             : QStringLiteral("pfctl: more than one link holds an address in %1").arg(network));
    return found.first();
}

void requireRoot()
{
    if (geteuid() != 0)
        fail(QStringLiteral("pfctl: Permission denied"));
}

// Enable references, per network namespace: {"tokens": ["123", ...]}.
QString tokenFile()
{
    // The state is keyed by network namespace, so tokens from different namespaces never mix. An
    // empty key is refused.
    const QString key = networkNamespaceKey();
    if (key.isEmpty())
        fail(QStringLiteral("pfctl: cannot tell which network namespace this is"));
    return QStringLiteral("pf-%1.json").arg(key);
}

QStringList readTokens()
{
    // A missing file, or one larger than 1 MiB, gives no tokens. Unparsable JSON also yields none,
    // and non-string entries are dropped.
    const auto bytes = readRegularFile(statePath(tokenFile()), 1 << 20);
    QStringList tokens;
    if (!bytes)
        return tokens;
    for (const QJsonValue &token : QJsonDocument::fromJson(*bytes).object().value(QStringLiteral("tokens")).toArray()) {
        if (token.isString())
            tokens << token.toString();
    }
    return tokens;
}

void writeTokens(const QStringList &tokens)
{
    const QJsonObject object{{QStringLiteral("tokens"), QJsonArray::fromStringList(tokens)}};
    if (!writeStateFile(tokenFile(), QJsonDocument(object).toJson(QJsonDocument::Compact)))
        fail(QStringLiteral("pfctl: cannot record the enable token in %1").arg(stateFolder()));
}

void lockState(StateLock &lock)
{
    // Held until the StateLock goes out of scope at the end of the caller, so reading and
    // rewriting the token list cannot interleave with another process doing the same.
    if (!lock.lock(QStringLiteral("pf.lock"), 10000))
        fail(QStringLiteral("pfctl: the packet filter state is locked by another process"));
}

void createTable()
{
    // nft's "add table" succeeds when the table already exists, so both the -f and -E paths can
    // call this repeatedly.
    apply(QStringLiteral("add table ip %1\n").arg(kTable).toUtf8());
}

void loadAnchor()
{
    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly))
        fail(QStringLiteral("pfctl: cannot read the rules"));
    // Reads one byte past the limit so oversize input is detected.
    const QByteArray text = in.read(kMaxRuleBytes + 1);
    if (text.size() > kMaxRuleBytes)
        fail(QStringLiteral("pfctl: the rules are longer than %1 bytes").arg(kMaxRuleBytes));
    QString reason;
    const auto rule = parseNatRule(text, &reason);
    if (!rule)
        fail(QStringLiteral("pfctl: %1").arg(reason));
    // The device must be a valid interface name and must exist under /sys/class/net.
    if (!isInterfaceName(rule->device) || !QFile::exists(QStringLiteral("/sys/class/net/") + rule->device))
        fail(QStringLiteral("pfctl: no such link: %1").arg(rule->device));
    // The guard check and the rescue-link lookup both run before apply, so a failure in either
    // leaves our table as it was. The script is applied as a single nft transaction.
    refuseDroppingForwardChains();
    apply(anchorScript(kTable, *rule, rescueLink(*rule)));
}

void flushAnchor()
{
    // With no table there is nothing to flush, and that counts as success.
    if (!tableExists())
        return;
    QByteArray script;
    // Chains are emptied rather than deleted, all in one transaction; a table with no chains makes
    // no nft call.
    for (const QString &chain : ourChains())
        script += QStringLiteral("flush chain ip %1 %2\n").arg(kTable, chain).toUtf8();
    if (!script.isEmpty())
        apply(script);
}

void enable()
{
    StateLock lock;
    lockState(lock);
    createTable();
    // OR-ing with 1 makes the token odd and never 0. Its decimal form has at most 20 digits, which
    // is what release accepts. Example: a raw value of 0 becomes "1".
    const QString token = QString::number(QRandomGenerator::system()->generate64() | 1);
    // The token is recorded only after createTable has succeeded.
    writeTokens(readTokens() << token);
    std::fprintf(stderr, "pf enabled\nToken : %s\n", qPrintable(token));
}

void release(const QString &token)
{
    // Twenty digits cover every 64-bit unsigned value that enable can produce.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,20}$"));
    if (!digits.match(token).hasMatch())
        fail(QStringLiteral("pfctl: %1 is not a token").arg(printable(token)));
    StateLock lock;
    lockState(lock);
    QStringList tokens = readTokens();
    // Releasing a token that is no longer held (a lost state folder, a second
    // release) is not an error: the reference is gone either way.
    tokens.removeAll(token);
    // The list is written back even when the token was not in it.
    writeTokens(tokens);
    // The table is deleted only when the last recorded token goes and the table still exists;
    // while other tokens remain, it stays.
    if (tokens.isEmpty() && tableExists())
        apply(QStringLiteral("delete table ip %1\n").arg(kTable).toUtf8());
}

void run(const QStringList &args)
{
    using L = QStringList;
    // This query needs no root and exits 0 either way; it prints the line only while our table
    // exists.
    if (args == L{QStringLiteral("-s"), QStringLiteral("nat")}) {
        if (tableExists())
            std::printf("nat-anchor \"com.apple/*\" all\n");
        return;
    }
    if (args == L{QStringLiteral("-q"), QStringLiteral("-f"), QStringLiteral("/etc/pf.conf")}) {
        requireRoot();
        return createTable();
    }
    if (args == L{QStringLiteral("-q"), QStringLiteral("-a"), kAnchor, QStringLiteral("-f"), QStringLiteral("-")}) {
        requireRoot();
        return loadAnchor();
    }
    if (args == L{QStringLiteral("-q"), QStringLiteral("-a"), kAnchor, QStringLiteral("-F"), QStringLiteral("all")}) {
        requireRoot();
        return flushAnchor();
    }
    if (args == L{QStringLiteral("-E")}) {
        requireRoot();
        return enable();
    }
    // The token itself is checked in release, not here.
    if (args.size() == 3 && args.at(0) == QStringLiteral("-q") && args.at(1) == QStringLiteral("-X")) {
        requireRoot();
        return release(args.at(2));
    }
    // Any other argument list, including a known flag in another order, fails.
    fail(QStringLiteral("pfctl: unsupported arguments: %1").arg(printable(args.join(u' '))));
}

} // namespace

int main(int argc, char **argv)
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    try {
        run(args);
    } catch (const Failure &failure) {
        // stdout is flushed before the error goes to stderr, so output already printed comes out
        // ahead of the message when both streams share a destination.
        std::fflush(stdout);
        std::fprintf(stderr, "%s\n", failure.message.toUtf8().constData());
        return 1;
    }
    std::fflush(stdout);
    return 0;
}
