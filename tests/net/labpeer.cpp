// A device of the test lab, run inside a peer namespace:
//
//   labpeer listen PORT...
//       accepts TCP connections on every given port and closes them at once.
//
//   labpeer mdns --interface IF [--delay MS] [--compress] [--wrong-id]
//                [--rcode N] [--reply-port N] OWNER=TARGET...
//       a small multicast DNS responder: answers PTR questions for OWNER
//       (a reverse name) with TARGET, by unicast to the asker (legacy
//       unicast: the query's ID and question are repeated). Several
//       answers for one owner go in one reply, in the order given. TARGET
//       may hold \xNN escapes. --compress writes an A record of the
//       target first and points the PTR data at its name; --wrong-id and
//       --rcode spoil the header; --reply-port sends from another port;
//       --delay waits before answering.
//
// Prints "ready" on standard output once it listens.

#include <arpa/inet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

// Reports the failing step with the text of errno and ends the process with status 1.
[[noreturn]] void fail(const char *what)
{
    std::fprintf(stderr, "labpeer: %s: %s\n", what, std::strerror(errno));
    std::exit(1);
}

// Every port is bound on all addresses before "ready" is printed, so a reader of standard output
// knows each of them accepts connections; the loop never returns.
int listen(const std::vector<int> &ports)
{
    std::vector<pollfd> sockets;
    for (const int port : ports) {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        const int on = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(uint16_t(port));
        // SO_REUSEADDR lets a new run bind a port whose earlier connections still linger in
        // TIME_WAIT.
        if (::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 || ::listen(fd, 64) != 0)
            fail("listen");
        sockets.push_back({fd, POLLIN, 0});
    }
    std::printf("ready\n");
    std::fflush(stdout);
    for (;;) {
        if (::poll(sockets.data(), sockets.size(), -1) < 0 && errno != EINTR)
            fail("poll");
        for (pollfd &entry : sockets) {
            if (entry.revents & POLLIN) {
                // Each connection is accepted and closed at once, so a client sees the port open
                // but receives nothing.
                const int connection = ::accept(entry.fd, nullptr, nullptr);
                if (connection >= 0)
                    ::close(connection);
            }
        }
    }
}

using Bytes = std::string;

// Turns "far.lab" into 3 f a r 3 l a b 0, each label prefixed by its length, ending with a zero
// byte; empty labels, as from a trailing dot, are skipped, so "" gives just the zero byte.
Bytes wireName(const std::string &dotted)
{
    Bytes wire;
    size_t start = 0;
    while (start <= dotted.size()) {
        size_t end = dotted.find('.', start);
        if (end == std::string::npos)
            end = dotted.size();
        const std::string label = dotted.substr(start, end - start);
        if (!label.empty()) {
            wire += char(label.size());
            wire += label;
        }
        start = end + 1;
    }
    wire += '\0';
    return wire;
}

// Replaces each \xNN with the byte of hexadecimal NN and copies every other character; a backslash
// too near the end to hold \x and two digits is copied as it stands.
std::string unescape(const std::string &text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 3 < text.size() + 0 && text[i + 1] == 'x') {
            out += char(std::strtol(text.substr(i + 2, 2).c_str(), nullptr, 16));
            i += 3;
        } else {
            out += text[i];
        }
    }
    return out;
}

void appendWord(Bytes &bytes, unsigned value)
{
    bytes += char((value >> 8) & 0xff);
    bytes += char(value & 0xff);
}

// The question name of a query, as plain labels (no compression in queries).
bool questionName(const Bytes &packet, Bytes &name, size_t &end)
{
    // The 12-byte header comes first. The question's labels, with their length bytes and closing
    // zero, are copied into name and end is set just past that zero, where type and class follow;
    // for 3 f a r 3 l a b 0 end is 21. A length above 63, such as a compression pointer, or a
    // label running past the packet fails.
    size_t at = 12;
    name.clear();
    while (at < packet.size()) {
        const unsigned char length = packet[at];
        if (length > 63 || at + 1 + length > packet.size())
            return false;
        name.append(packet, at, length + 1);
        at += 1 + length;
        if (length == 0) {
            end = at;
            return true;
        }
    }
    return false;
}

// Bytes are compared through tolower, so length bytes, all below 64, compare as themselves and
// only letters may differ by case; different sizes never match.
bool equalIgnoringCase(const Bytes &a, const Bytes &b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

struct Options {
    std::string interface;
    int delayMs = 0;
    bool compress = false;
    bool wrongId = false;
    int rcode = 0;
    int replyPort = 5353;
    // A multimap keeps several targets of one owner in the order they were inserted, which sets
    // the order of answers in a reply.
    std::multimap<std::string, std::string> answers; // owner -> targets, in order
};

// Builds a legacy unicast answer: the query's ID, its question copied as is, and for each target a
// PTR record whose owner points at the question name. With --compress each PTR is preceded by an A
// record, so two targets give four answers.
Bytes reply(const Options &options, const Bytes &query, const Bytes &question, size_t questionEnd,
            const std::vector<std::string> &targets)
{
    Bytes packet;
    const unsigned id = ((unsigned char)query[0] << 8) | (unsigned char)query[1];
    appendWord(packet, options.wrongId ? (id ^ 0x5a5a) : id);
    // 0x8400 sets QR and AA; the low four bits carry --rcode, so 3 gives 0x8403 and larger values
    // keep only their low bits.
    appendWord(packet, 0x8400 | unsigned(options.rcode & 0xf)); // QR, AA
    appendWord(packet, 1);
    appendWord(packet, unsigned(targets.size() * (options.compress ? 2 : 1)));
    appendWord(packet, 0);
    appendWord(packet, 0);
    packet.append(query, 12, questionEnd - 12); // the question, with type and class
    (void)question;
    for (const std::string &target : targets) {
        size_t targetAt = 0;
        if (options.compress) {
            // An A record of the target first; the PTR data points at its name.
            targetAt = packet.size();
            packet += wireName(target);
            appendWord(packet, 1);
            appendWord(packet, 1);
            appendWord(packet, 0);
            appendWord(packet, 10);
            appendWord(packet, 4);
            packet += std::string("\xc0\x00\x02\x63", 4);
        }
        // 0xC00C is a compression pointer to offset 12, where the copied question name starts.
        appendWord(packet, 0xC00C); // owner: the question's name
        appendWord(packet, 12);     // PTR
        appendWord(packet, 1);      // IN
        appendWord(packet, 0);
        appendWord(packet, 10);     // TTL
        if (options.compress) {
            appendWord(packet, 2);
            // Two bytes of PTR data: a pointer with the top two bits set and the A record name's
            // offset, targetAt, in the rest.
            appendWord(packet, 0xC000 | unsigned(targetAt));
        } else {
            const Bytes data = wireName(target);
            appendWord(packet, unsigned(data.size()));
            packet += data;
        }
    }
    return packet;
}

int mdns(const Options &options)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(5353);
    if (::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0)
        fail("bind 5353");
    ip_mreqn group{};
    ::inet_pton(AF_INET, "224.0.0.251", &group.imr_multiaddr);
    group.imr_ifindex = int(::if_nametoindex(options.interface.c_str()));
    if (::setsockopt(fd, IPPROTO_IP, IP_ADD_MEMBERSHIP, &group, sizeof group) != 0)
        fail("join 224.0.0.251");

    // Replies leave from the receiving socket unless --reply-port names another port, which then
    // gets a socket of its own.
    int sender = fd;
    if (options.replyPort != 5353) {
        sender = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in from{};
        from.sin_family = AF_INET;
        from.sin_port = htons(uint16_t(options.replyPort));
        if (::bind(sender, reinterpret_cast<sockaddr *>(&from), sizeof from) != 0)
            fail("bind reply port");
    }
    std::printf("ready\n");
    std::fflush(stdout);

    char buffer[9000];
    for (;;) {
        sockaddr_in asker{};
        socklen_t askerLength = sizeof asker;
        const ssize_t length = ::recvfrom(fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr *>(&asker), &askerLength);
        if (length < 12)
            continue;
        const Bytes query(buffer, size_t(length));
        if (query[2] & 0x80)
            continue; // a response, not a question
        Bytes question;
        size_t end = 0;
        if (!questionName(query, question, end) || end + 4 > query.size())
            continue;
        const unsigned type = ((unsigned char)query[end] << 8) | (unsigned char)query[end + 1];
        if (type != 12)
            continue;
        std::vector<std::string> targets;
        // Each owner is put in wire form and compared with the question's labels regardless of
        // letter case.
        for (const auto &[owner, target] : options.answers) {
            if (equalIgnoringCase(wireName(owner), question))
                targets.push_back(target);
        }
        if (targets.empty())
            continue;
        const Bytes packet = reply(options, query, question, end + 4, targets);
        const int delay = options.delayMs;
        // Packet, asker and sender are copied into a detached thread, so a delayed reply does not
        // stop the loop from receiving further queries.
        std::thread([=] {
            if (delay > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(delay));
            ::sendto(sender, packet.data(), packet.size(), 0, reinterpret_cast<const sockaddr *>(&asker), sizeof asker);
        }).detach();
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (argc >= 3 && std::strcmp(argv[1], "listen") == 0) {
        std::vector<int> ports;
        for (int i = 2; i < argc; ++i)
            ports.push_back(std::atoi(argv[i]));
        return listen(ports);
    }
    if (argc >= 2 && std::strcmp(argv[1], "mdns") == 0) {
        Options options;
        for (int i = 2; i < argc; ++i) {
            const std::string arg = argv[i];
            // Takes the next argument as the option's value, moving i past it, or exits with
            // status 2 when none is left.
            const auto value = [&] {
                if (i + 1 >= argc) {
                    std::fprintf(stderr, "labpeer: %s needs a value\n", arg.c_str());
                    std::exit(2);
                }
                return std::string(argv[++i]);
            };
            // Any argument that is not a known option but holds '=' is an OWNER=TARGET answer with
            // only the target unescaped, so a form such as --delay=5 is taken as an answer too.
            if (arg == "--interface")
                options.interface = value();
            else if (arg == "--delay")
                options.delayMs = std::atoi(value().c_str());
            else if (arg == "--compress")
                options.compress = true;
            else if (arg == "--wrong-id")
                options.wrongId = true;
            else if (arg == "--rcode")
                options.rcode = std::atoi(value().c_str());
            else if (arg == "--reply-port")
                options.replyPort = std::atoi(value().c_str());
            else if (const size_t equals = arg.find('='); equals != std::string::npos)
                options.answers.emplace(arg.substr(0, equals), unescape(arg.substr(equals + 1)));
            else {
                std::fprintf(stderr, "labpeer: unknown argument %s\n", arg.c_str());
                return 2;
            }
        }
        // An interface to join the group on and at least one answer are both required.
        if (options.interface.empty() || options.answers.empty()) {
            std::fprintf(stderr, "labpeer mdns: --interface and at least one OWNER=TARGET are needed\n");
            return 2;
        }
        return mdns(options);
    }
    std::fprintf(stderr, "usage: labpeer listen PORT... | labpeer mdns --interface IF [options] OWNER=TARGET...\n");
    return 2;
}
