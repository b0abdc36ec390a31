// The probes' platform pieces that need no lab: DNS messages on the wire and
// TCP connection attempts on loopback.

#include "platform/DnsWire.h"
#include "platform/TcpConnector.h"

#include <QTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using Bytes = std::optional<QByteArray>;
using platform::ConnectOutcome;

namespace {

// Dereferences encodeName's result without checking it, so only valid dotted names are passed
// here.
QByteArray wire(const char *dotted)
{
    return *platform::dns::encodeName(QString::fromLatin1(dotted));
}

// A response, built piece by piece.
class Packet {
public:
    // Writes the 12-byte header: ID, flags, question count, answer count, then zero authority and
    // additional counts. The first question name therefore starts at offset 12, which pointer(12)
    // targets.
    Packet(quint16 id, quint16 flags, int questions, int answers)
    {
        word(id);
        word(flags);
        word(quint16(questions));
        word(quint16(answers));
        word(0);
        word(0);
    }
    // Big-endian: for example, 0x8400 is appended as 0x84 then 0x00.
    Packet &word(quint16 value)
    {
        bytes.append(char(value >> 8));
        bytes.append(char(value & 0xff));
        return *this;
    }
    Packet &raw(const QByteArray &data)
    {
        bytes.append(data);
        return *this;
    }
    Packet &question(const QByteArray &name)
    {
        // Type 12 is PTR and class 1 is IN.
        return raw(name).word(12).word(1);
    }
    // A record with the owner and data given as bytes (either may hold pointers).
    Packet &record(const QByteArray &owner, quint16 type, quint16 recordClass, const QByteArray &data)
    {
        // The TTL is written as two words, 0 and 120, which gives 120 seconds; the rdlength word
        // is the data's size.
        raw(owner).word(type).word(recordClass).word(0).word(120).word(quint16(data.size()));
        return raw(data);
    }
    QByteArray bytes;
};

QByteArray pointer(int offset)
{
    // A compression pointer sets the top two bits and carries a 14-bit offset, so offset 12 gives
    // C0 0C.
    return QByteArray(1, char(0xC0 | (offset >> 8))) + QByteArray(1, char(offset & 0xff));
}

const QByteArray owner = wire("20.2.0.192.in-addr.arpa");

// A listening socket on 127.0.0.1 with a port of its own.
struct Listener {
    // Bound with port 0 so the kernel picks a free port, which getsockname then reads back into
    // port.
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    quint16 port = 0;
    Listener()
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address);
        ::listen(fd, 8);
        socklen_t length = sizeof address;
        ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length);
        port = ntohs(address.sin_port);
    }
    // The test sets fd to -1 after closing it early, so this close then simply fails with EBADF.
    ~Listener() { ::close(fd); }
};

} // namespace

class NetworkProbesTest : public QObject {
    Q_OBJECT
private slots:
    void encodeName_data();
    void encodeName();
    void query();
    void expandName_data();
    void expandName();
    void pointerAnswers_data();
    void pointerAnswers();
    void pointerAnswersOfAnyBytes();
    void connectOnLoopback();
};

void NetworkProbesTest::encodeName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<Bytes>("bytes");
    // Each label is prefixed by its length: 2, 1, 1, 3, 7 and 4, giving 24 bytes plus the
    // terminating zero.
    QTest::newRow("reverse name") << "20.2.0.192.in-addr.arpa"
                                  << Bytes(QByteArray("\x02" "20\x01" "2\x01" "0\x03" "192\x07" "in-addr\x04" "arpa", 24)
                                           + QByteArray(1, '\0'));
    // Empty labels are rejected, including the one implied by a trailing dot.
    QTest::newRow("empty label") << "a..b" << Bytes();
    QTest::newRow("trailing dot") << "a.b." << Bytes();
    // 63 is the largest label length allowed; 64 is rejected.
    QTest::newRow("63") << QString(63, 'a') << Bytes(QByteArray(1, 63) + QByteArray(63, 'a') + QByteArray(1, '\0'));
    QTest::newRow("64") << QString(64, 'a') << Bytes();
    // Five 60-character labels encode to 5 × 61 + 1 = 306 bytes, which is over the 255-byte cap.
    QTest::newRow("longer than 255") << (QString(60, 'a') + ".").repeated(5).chopped(1) << Bytes();
}

void NetworkProbesTest::encodeName()
{
    QFETCH(QString, name);
    QFETCH(Bytes, bytes);
    QCOMPARE(platform::dns::encodeName(name), bytes);
}

void NetworkProbesTest::query()
{
    const QByteArray packet = platform::dns::query(0x1234, wire("a.b"), platform::dns::typePTR);
    // Header with ID 1234, zero flags and one question; then the name 01 61 01 62 00, type 000c
    // and class 0001.
    QCOMPARE(packet.toHex(), QByteArray("123400000001000000000000" "016101620000" "0c0001"));
}

void NetworkProbesTest::expandName_data()
{
    QTest::addColumn<QByteArray>("packet");
    QTest::addColumn<int>("offset");
    QTest::addColumn<Bytes>("name");
    QTest::addColumn<int>("end");
    const QByteArray local = wire("local");
    // end is the offset just past the name.
    QTest::newRow("plain") << local << 0 << Bytes(local) << int(local.size());
    // The name starts at offset 7 with "cam" and then points back to "local" at 0, so it ends at 7
    // + 4 + 2 = 13.
    QTest::newRow("pointer") << (local + QByteArray("\x03" "cam", 4) + pointer(0)) << int(local.size())
                             << Bytes(wire("cam.local")) << int(local.size() + 6);
    // Starting at 9, "x" points to 7, which points to 0. Only the first pointer sets the end: 11 +
    // 2 = 13.
    QTest::newRow("chain of pointers") << (local + pointer(0) + QByteArray("\x01" "x", 2) + pointer(local.size()))
                                       << int(local.size() + 2) << Bytes(wire("x.local")) << int(local.size() + 6);
    // Pointers must lead strictly backward: one that points to itself, one that points forward, or
    // a loop yields nothing.
    QTest::newRow("pointer to itself") << pointer(0) << 0 << Bytes() << 0;
    QTest::newRow("forward pointer") << (pointer(2) + local) << 0 << Bytes() << 0;
    QTest::newRow("loop") << (QByteArray("\x01" "a", 2) + pointer(0)) << 0 << Bytes() << 0;
    // The label claims 5 bytes but only 2 follow.
    QTest::newRow("cut label") << QByteArray("\x05" "ab", 3) << 0 << Bytes() << 0;
    QTest::newRow("no end") << QByteArray("\x01" "a", 2) << 0 << Bytes() << 0;
    QTest::newRow("cut pointer") << QByteArray("\xc0", 1) << 0 << Bytes() << 0;
    // 0x41 has its top bits set to 01, a reserved label type.
    QTest::newRow("reserved label type") << QByteArray("\x41" "a\x00", 3) << 0 << Bytes() << 0;
    QByteArray longName;
    for (int i = 0; i < 5; ++i)
        longName += QByteArray(1, 60) + QByteArray(60, 'a');
    // 5 × 61 + 1 = 306 bytes expanded, over 255.
    QTest::newRow("longer than 255") << (longName + QByteArray(1, '\0')) << 0 << Bytes() << 0;
}

void NetworkProbesTest::expandName()
{
    QFETCH(QByteArray, packet);
    QFETCH(int, offset);
    QFETCH(Bytes, name);
    QFETCH(int, end);
    // after starts at -1 and is compared only when a name is returned.
    qsizetype after = -1;
    QCOMPARE(platform::dns::expandName(packet, offset, &after), name);
    if (name)
        QCOMPARE(int(after), end);
}

void NetworkProbesTest::pointerAnswers_data()
{
    QTest::addColumn<QByteArray>("packet");
    QTest::addColumn<QList<QByteArray>>("answers");
    const QByteArray cam = wire("cam.local");
    // Flags 0x8400 mark an authoritative response with RCODE 0; ID 7 matches the one
    // pointerAnswers is given.
    QTest::newRow("one answer") << Packet(7, 0x8400, 1, 1).question(owner).record(pointer(12), 12, 1, cam).bytes
                                << QList<QByteArray>{cam};
    QTest::newRow("no question echoed") << Packet(7, 0x8400, 0, 1).record(owner, 12, 1, cam).bytes
                                        << QList<QByteArray>{cam};
    QTest::newRow("owner in other case") << Packet(7, 0x8400, 0, 1).record(wire("20.2.0.192.IN-ADDR.ARPA"), 12, 1, cam).bytes
                                         << QList<QByteArray>{cam};
    // Class 0x8001 is IN with the mDNS cache-flush bit set, and it is still accepted.
    QTest::newRow("cache-flush bit") << Packet(7, 0x8400, 0, 1).record(owner, 12, 0x8001, cam).bytes
                                     << QList<QByteArray>{cam};
    QTest::newRow("wrong ID") << Packet(8, 0x8400, 0, 1).record(owner, 12, 1, cam).bytes << QList<QByteArray>{};
    // Zero flags mark a query rather than a response, so nothing is read.
    QTest::newRow("a question") << Packet(7, 0x0000, 0, 1).record(owner, 12, 1, cam).bytes << QList<QByteArray>{};
    QTest::newRow("RCODE 3") << Packet(7, 0x8403, 0, 1).record(owner, 12, 1, cam).bytes << QList<QByteArray>{};
    QTest::newRow("other owner") << Packet(7, 0x8400, 0, 1).record(wire("21.2.0.192.in-addr.arpa"), 12, 1, cam).bytes
                                 << QList<QByteArray>{};
    // Of the three records, only the PTR record in class IN counts.
    QTest::newRow("other type and class") << Packet(7, 0x8400, 0, 3)
                                                 .record(owner, 1, 1, QByteArray(4, 'x'))
                                                 .record(owner, 12, 3, cam)
                                                 .record(owner, 12, 1, cam)
                                                 .bytes
                                          << QList<QByteArray>{cam};
    // The data points at a name written earlier in the packet: expanded.
    Packet compressed(7, 0x8400, 1, 2);
    compressed.question(owner);
    // aName is where the next record's owner, cam.local, begins; aName + 4 skips "\x03cam" and
    // lands on "local".
    const int aName = int(compressed.bytes.size());
    compressed.record(cam, 1, 1, QByteArray(4, 'x')).record(pointer(12), 12, 1, QByteArray("\x03" "cam", 4) + pointer(aName + 4));
    QTest::newRow("compressed data") << compressed.bytes << QList<QByteArray>{cam};
    QTest::newRow("two answers") << Packet(7, 0x8400, 0, 2).record(owner, 12, 1, cam).record(owner, 12, 1, wire("b.local")).bytes
                                 << QList<QByteArray>{cam, wire("b.local")};
    const QByteArray whole = Packet(7, 0x8400, 0, 1).record(owner, 12, 1, cam).bytes;
    // Cutting 3 bytes off the end truncates the answer's data.
    QTest::newRow("cut short") << whole.chopped(3) << QList<QByteArray>{};
    // The name in the data stops after "loc" without its terminator, so it runs past rdlength.
    QTest::newRow("data longer than its record") << Packet(7, 0x8400, 0, 1).record(owner, 12, 1, cam.chopped(3)).bytes
                                                 << QList<QByteArray>{};
    // Two answers are announced but only one is present, and then nothing is returned.
    QTest::newRow("more answers announced") << Packet(7, 0x8400, 0, 2).record(owner, 12, 1, cam).bytes
                                            << QList<QByteArray>{};
    QTest::newRow("header only") << Packet(7, 0x8400, 0, 0).bytes << QList<QByteArray>{};
    // Fewer than the 12 bytes a header needs.
    QTest::newRow("too short") << QByteArray("\x00\x07\x84", 3) << QList<QByteArray>{};
}

void NetworkProbesTest::pointerAnswers()
{
    QFETCH(QByteArray, packet);
    QFETCH(QList<QByteArray>, answers);
    QCOMPARE(platform::dns::pointerAnswers(packet, 7, owner), answers);
}

void NetworkProbesTest::pointerAnswersOfAnyBytes()
{
    // Every cut and every flipped byte of a good answer reads without harm.
    Packet good(7, 0x8400, 1, 1);
    // The data's name is "cam" followed by a pointer to the question name at offset 12.
    good.question(owner).record(pointer(12), 12, 1, QByteArray("\x03" "cam", 4) + pointer(12));
    // Every prefix, from empty to the whole packet.
    for (qsizetype cut = 0; cut <= good.bytes.size(); ++cut)
        platform::dns::pointerAnswers(good.bytes.first(cut), 7, owner);
    for (qsizetype at = 0; at < good.bytes.size(); ++at) {
        // These values cover the length byte's bit patterns: 0x3f as the largest length, 0x40 and
        // 0x80 as reserved types, 0xc0 as a pointer, and 0xff.
        for (const int value : {0x00, 0x3f, 0x40, 0x80, 0xc0, 0xff}) {
            QByteArray spoilt = good.bytes;
            spoilt[at] = char(value);
            // Any name still returned stays within 255 bytes and ends with the root label.
            for (const QByteArray &name : platform::dns::pointerAnswers(spoilt, 7, owner))
                QVERIFY(name.size() <= 255 && name.endsWith('\0'));
        }
    }
}

void NetworkProbesTest::connectOnLoopback()
{
    platform::SystemTcpConnector connector;
    Listener listener;
    // An open port on loopback gives {true, true}, with or without binding to the "lo" interface.
    QCOMPARE(connector.connect("127.0.0.1", listener.port, 220, std::nullopt), ConnectOutcome({true, true}));
    QCOMPARE(connector.connect("127.0.0.1", listener.port, 220, QStringLiteral("lo")), ConnectOutcome({true, true}));
    const quint16 closed = listener.port;
    ::close(listener.fd);
    listener.fd = -1;
    // A refused port gives {true, false}.
    QCOMPARE(connector.connect("127.0.0.1", closed, 220, std::nullopt), ConnectOutcome({true, false}));
    // Every failure is no host.
    QCOMPARE(connector.connect("127.0.0.1", closed, 220, QStringLiteral("no-such-link")), ConnectOutcome());
    // A 20-character interface name is longer than Linux allows, and an empty name fails as well.
    QCOMPARE(connector.connect("127.0.0.1", closed, 220, QString(20, 'x')), ConnectOutcome());
    QCOMPARE(connector.connect("127.0.0.1", closed, 220, QString()), ConnectOutcome());
    QCOMPARE(connector.connect("127.0.0.01", closed, 220, std::nullopt), ConnectOutcome());
    QCOMPARE(connector.connect("localhost", closed, 220, std::nullopt), ConnectOutcome());
}

QTEST_GUILESS_MAIN(NetworkProbesTest)
#include "tst_network_probes.moc"
