// What Device Rescue reads from `scutil --dns` and `networksetup -getinfo`
// (the input cut in two at its first NUL).
// Invariants: two or three name servers, each a dotted quad, without
// repeats; a snapshot read is DHCP, or Manual settings that can be put back.

#include "FuzzSupport.h"

#include "FakePlatform.h"
#include "platform/Ipv4.h"
#include "rescue/RescueCommandRunner.h"
#include "rescue/RescueSessionCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const auto [dns, info] = fuzz::split(fuzz::bytes(data, size));
    auto tools = std::make_shared<fakes::FakeToolRunner>();
    platform::ToolResult answer;
    answer.started = true;
    answer.exitCode = 0;
    answer.standardOutput = dns;
    tools->script(QStringLiteral("/usr/sbin/scutil"), {QStringLiteral("--dns")}, answer);
    answer.standardOutput = info;
    tools->script(QStringLiteral("/usr/sbin/networksetup"), {QStringLiteral("-getinfo"), QStringLiteral("Ethernet")}, answer);
    const RescueCommandRunner runner(tools, std::make_shared<fakes::FakeFieldLinks>());

    const QStringList servers = runner.dnsServers(QStringLiteral("en0"));
    FUZZ_CHECK(servers.size() >= 2 && servers.size() <= 3);
    FUZZ_CHECK(QSet<QString>(servers.begin(), servers.end()).size() == servers.size());
    for (const QString &server : servers)
        FUZZ_CHECK(platform::ipv4::rescueValue(server).has_value());

    const RescueResult<NetworkSnapshot> snapshot = runner.readSnapshot(QStringLiteral("Ethernet"));
    if (snapshot.ok()) {
        FUZZ_CHECK(snapshot.value->mode != NetworkSnapshot::Mode::unknown);
        if (snapshot.value->mode == NetworkSnapshot::Mode::manual)
            FUZZ_CHECK(isRestorableManual(snapshot.value->address, snapshot.value->subnetMask, snapshot.value->router));
    }
    return 0;
}
