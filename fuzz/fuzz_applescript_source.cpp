// The AppleScript source osascript is handed.
// Invariant: a script is taken only from the one accepted form, and holds
// no NUL.

#include "FuzzSupport.h"

#include "AppleScriptSource.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString source = fuzz::text(data, size);
    QString reason;
    const std::optional<QString> script = standin::shellScriptFromSource(source, &reason);
    if (!script) {
        FUZZ_CHECK(!reason.isEmpty());
        return 0;
    }
    FUZZ_CHECK(!script->contains(QChar(0)));
    FUZZ_CHECK(!script->trimmed().isEmpty());
    FUZZ_CHECK(source.startsWith(QLatin1String("do shell script \"")));
    FUZZ_CHECK(source.trimmed().endsWith(QLatin1String("with administrator privileges")));
    return 0;
}
