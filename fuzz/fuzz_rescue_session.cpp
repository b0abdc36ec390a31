// The stored Device Rescue session, which a stop turns into a root script.
// Invariants: a record that decodes encodes and decodes to itself; one that
// passes the record checks names one session's own files and a process above 1
// (or 0, a provisional record, whose stop goes by the pid file), and its stop
// script never joins an empty command.

#include "FuzzSupport.h"

#include "rescue/RescueDHCPSession.h"
#include "rescue/RescueFiles.h"
#include "rescue/RescueScripts.h"
#include "rescue/RescueSessionCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString sessions = QStringLiteral("/var/lib/corvane-host/device-rescue");
    const std::optional<RescueDHCPSession> session = decodeSession(fuzz::bytes(data, size));
    if (!session)
        return 0;
    FUZZ_CHECK(session->previous.mode != NetworkSnapshot::Mode::unknown);
    FUZZ_CHECK(decodeSession(encodeSession(*session)) == session);
    if (!rescueSessionProblem(*session, sessions)) {
        FUZZ_CHECK(session->processID > 1 || session->processID == 0);
        FUZZ_CHECK(RescueFiles::of(*session, sessions).has_value());
        const QString script = RescueScripts::stopAndRestoreCommand(*session);
        FUZZ_CHECK((session->processID == 0) == script.contains(QStringLiteral("; then p=$(/bin/cat ")));
        FUZZ_CHECK(!script.contains(QStringLiteral("; ;")) && !script.contains(QStringLiteral(";;")));
    }
    return 0;
}
