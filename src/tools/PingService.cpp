/*
 * Runs one ping or traceroute child at a time through a StreamingTool made by the factory, and
 * turns its streamed output into samples and counters, or into trace lines. start and startTrace
 * check the target, reset the run state through beginRun, then launch connects the tool's output,
 * error and finished signals before starting it. onOutput decodes chunks as UTF-8, and consume
 * cuts the text into lines, handing each to parse or consumeTraceLine depending on m_isTracing.
 * onFinished reads any last partial line, lets the tool go and sets the final status and error
 * message from the crash flag, the exit code and what was read.
 */
#include "PingService.h"

#include "platform/Ipv4.h"
#include "platform/Text.h"

#include <QRegularExpression>

namespace {

// Messages published as errorMessage; the no-reply and trace-failed texts are used only when the
// tool's own error output gives nothing usable.
const QString invalidTargetMessage = QStringLiteral("Enter a valid IP address or hostname.");
const QString ipv6Message = QStringLiteral("IPv6 addresses aren’t supported. Enter an IPv4 address or hostname.");
const QString noReplyMessage = QStringLiteral("The target did not reply or could not be found.");
const QString traceFailedMessage = QStringLiteral("The route could not be traced.");

// The characters at `from` that are numeric (and ".", when it continues the
// run), as many as there are.
QStringView numericRun(QStringView text, qsizetype from, bool dotContinues)
{
    qsizetype end = from;
    while (end < text.size() && (text[end].isNumber() || (dotContinues && text[end] == QLatin1Char('.'))))
        ++end;
    return text.mid(from, end - from);
}

std::optional<qint64> integerValue(QStringView run)
{
    bool ok = false;
    const qint64 value = run.toLongLong(&ok);
    // An empty run gives no value; otherwise a value is given only when the whole run converts.
    return ok && !run.isEmpty() ? std::optional<qint64>(value) : std::nullopt;
}

std::optional<double> floatValue(QStringView run)
{
    bool ok = false;
    const double value = run.toDouble(&ok);
    return ok && !run.isEmpty() ? std::optional<double>(value) : std::nullopt;
}

// The numeric run right after the first `marker`, or none without marker.
std::optional<QStringView> runAfter(QStringView line, QLatin1StringView marker, bool dotContinues)
{
    // Only the first occurrence counts. A marker followed by a non-number gives an empty run,
    // which integerValue and floatValue turn into no value.
    const qsizetype at = line.indexOf(marker);
    if (at < 0)
        return std::nullopt;
    return numericRun(line, at + marker.size(), dotContinues);
}

// Text the resolver would read as an IPv4 address in one of its shorthand
// forms: dot-separated numbers, decimal, octal or hexadecimal.
bool looksNumeric(const QString &target)
{
    // Each dot-separated piece may be empty, decimal digits, or "0x" followed by hex digits. Empty
    // pieces match too, so "1..2" counts as numeric and goes to the canonical check, while any
    // letter outside a hex piece makes the text a hostname.
    static const QRegularExpression piece(QStringLiteral("\\A([0-9]*|0[xX][0-9A-Fa-f]*)\\z"));
    const QStringList pieces = target.split(QLatin1Char('.'));
    return std::all_of(pieces.begin(), pieces.end(), [](const QString &p) { return piece.match(p).hasMatch(); });
}

} // namespace

// Continuous falls through to the return after the switch, so any value not named in a case also
// maps to "Continuous".
QString PingService::rawValue(Mode mode)
{
    switch (mode) {
    case Mode::four:
        return QStringLiteral("4 pings");
    case Mode::ten:
        return QStringLiteral("10 pings");
    case Mode::continuous:
        break;
    }
    return QStringLiteral("Continuous");
}

// Compares against each mode's label in order; an unknown or differently cased label gives no
// mode.
std::optional<PingService::Mode> PingService::modeFromRawValue(const QString &value)
{
    for (Mode mode : allModes()) {
        if (rawValue(mode) == value)
            return mode;
    }
    return std::nullopt;
}

PingService::PingService(platform::StreamingToolFactory tools, Clock clock, QObject *parent)
    : QObject(parent), m_tools(std::move(tools)), m_clock(std::move(clock))
{
    // Without a supplied clock, samples are stamped with local wall time.
    if (!m_clock)
        m_clock = [] { return QDateTime::currentDateTime(); };
}

PingService::~PingService()
{
    // Disconnecting first means no signal from the tool reaches this object while it is being
    // destroyed.
    if (m_process)
        m_process->disconnect(this);
}

bool PingService::isValidTarget(const QString &target)
{
    static const QRegularExpression pattern(QStringLiteral("\\A[A-Za-z0-9][A-Za-z0-9.:-]*\\z"));
    // A target that begins with "-" would be read by the tools as an option; 253 characters is the
    // longest name accepted.
    if (target.isEmpty() || target.size() > 253 || target.startsWith(QLatin1Char('-'))
        || !pattern.match(target).hasMatch())
        return false;
    // The tools read "192.168.1", "3325256706" or "0xc6336402" as some other
    // address; only a full dotted quad in plain decimal is taken as one.
    if (looksNumeric(target))
        return platform::ipv4::isCanonical(target);
    return true;
}

std::optional<double> PingService::averageLatency() const
{
    // Only held samples count, and timeouts carry no latency. Because append keeps at most
    // maximumSamples, a long continuous run gives the mean of its latest replies, not of the whole
    // run.
    double sum = 0;
    qsizetype count = 0;
    for (const PingSample &sample : m_samples) {
        if (sample.latencyMilliseconds) {
            sum += *sample.latencyMilliseconds;
            ++count;
        }
    }
    if (count == 0)
        return std::nullopt;
    return sum / double(count);
}

std::optional<double> PingService::packetLoss() const
{
    if (m_sent < 1)
        return std::nullopt;
    // Uses the run's counters, not the held samples, so it covers the whole run: 10 sent and 7
    // received give (10 − 7) / 10 × 100 = 30.0.
    return double(m_sent - m_received) / double(m_sent) * 100.0;
}

void PingService::start(const QString &rawTarget, Mode mode)
{
    const QString target = rawTarget.trimmed();
    // Any colon is treated as IPv6, because the validation pattern would otherwise accept it.
    // Results are cleared only while idle, so a running ping keeps its samples on screen.
    if (target.contains(QLatin1Char(':'))) {
        if (!m_isRunning)
            resetResults();
        m_errorMessage = ipv6Message;
        emit changed();
        return;
    }
    // A start while a run is active is refused with the same message as a bad target.
    if (!isValidTarget(target) || m_isRunning) {
        m_errorMessage = invalidTargetMessage;
        emit changed();
        return;
    }
    beginRun(false, QStringLiteral("Pinging %1…").arg(target));

    // For Mode::four the command is "ping -n -i 0.5 -W 1000 -c 4 target"; a continuous run uses a
    // 1 s interval and no -c, so it ends only through stop.
    QStringList arguments{QStringLiteral("-n"), QStringLiteral("-i"),
                          mode == Mode::continuous ? QStringLiteral("1") : QStringLiteral("0.5"),
                          QStringLiteral("-W"), QStringLiteral("1000")};
    if (mode != Mode::continuous)
        arguments << QStringLiteral("-c") << (mode == Mode::four ? QStringLiteral("4") : QStringLiteral("10"));
    arguments << target;
    launch(pingPath, arguments);
}

void PingService::startTrace(const QString &rawTarget)
{
    const QString target = rawTarget.trimmed();
    if (!isValidTarget(target) || m_isRunning) {
        m_errorMessage = invalidTargetMessage;
        emit changed();
        return;
    }
    beginRun(true, QStringLiteral("Tracing route to %1…").arg(target));
    // Numeric output, at most 20 hops, 2 s wait per probe.
    launch(traceroutePath, {QStringLiteral("-n"), QStringLiteral("-m"), QStringLiteral("20"), QStringLiteral("-w"),
                            QStringLiteral("2"), target});
}

void PingService::stop()
{
    // Only asks the tool to end; onFinished sets the status once it does.
    if (m_process && m_process->isRunning())
        m_process->interrupt();
}

void PingService::resetResults()
{
    // Unlike beginRun, leaves the error message, pending text, decoders and tracing flag as they
    // are.
    m_samples.clear();
    m_traceLines.clear();
    m_sent = 0;
    m_received = 0;
    m_status = QStringLiteral("Ready");
}

void PingService::beginRun(bool tracing, const QString &status)
{
    m_samples.clear();
    m_traceLines.clear();
    m_sent = 0;
    m_received = 0;
    // Pending text from an earlier run is dropped so that it cannot join the first line of this
    // one.
    m_pendingText.clear();
    m_errorMessage.reset();
    m_isTracing = tracing;
    m_status = status;
}

bool PingService::launch(const QString &program, const QStringList &arguments)
{
    // Fresh decoders and error buffers for each launch, so bytes left over from an earlier run
    // cannot prefix the new output.
    m_outputDecoder = QStringDecoder(QStringDecoder::Utf8);
    m_errorDecoder = QStringDecoder(QStringDecoder::Utf8);
    m_errorTail = ErrorTail();
    m_traceError.clear();

    std::unique_ptr<platform::StreamingTool> process = m_tools();
    // The signals are connected before start, so they reach this object from the tool's first
    // chunk.
    connect(process.get(), &platform::StreamingTool::outputChunk, this, &PingService::onOutput);
    connect(process.get(), &platform::StreamingTool::errorChunk, this, &PingService::onError);
    connect(process.get(), &platform::StreamingTool::finished, this, &PingService::onFinished);
    // On failure the new tool is destroyed at the end of this scope and any earlier m_process
    // stays. m_isRunning stays false, and the samples already cleared by beginRun stay empty.
    if (!process->start(program, arguments)) {
        process->disconnect(this);
        m_isTracing = false;
        m_status = QStringLiteral("Failed");
        m_errorMessage = process->errorString();
        emit changed();
        return false;
    }
    if (m_process) {
        // Not reached while one runs; an ended one is only let go.
        m_process->disconnect(this);
        m_process.release()->deleteLater();
    }
    m_process = std::move(process);
    m_isRunning = true;
    emit changed();
    return true;
}

void PingService::onOutput(const QByteArray &chunk)
{
    if (chunk.isEmpty())
        return;
    const QString text = m_outputDecoder.decode(chunk);
    if (m_outputDecoder.hasError()) {
        // Not text: the chunk is dropped and the decoder starts afresh.
        m_outputDecoder.resetState();
        return;
    }
    consume(text);
    // Emitted even when the chunk completed no line.
    emit changed();
}

void PingService::onError(const QByteArray &chunk)
{
    if (chunk.isEmpty())
        return;
    // Trace error output is kept as raw bytes and decoded once at the end; ping error output is
    // decoded as it arrives into a bounded tail.
    if (m_isTracing) {
        m_traceError += chunk;
        return;
    }
    const QString text = m_errorDecoder.decode(chunk);
    if (m_errorDecoder.hasError()) {
        m_errorDecoder.resetState();
        return;
    }
    m_errorTail.append(text);
}

void PingService::onFinished(int exitCode, bool crashed)
{
    // A finish from any tool other than the current one is ignored.
    if (!m_process || sender() != m_process.get())
        return;
    // Every output chunk of the run has been consumed by now; a last line
    // without newline still counts.
    if (!m_pendingText.isEmpty())
        consume(QStringLiteral("\n"));
    // Read before it is cleared, so the branch below knows which tool ended.
    const bool tracing = m_isTracing;
    m_isRunning = false;
    m_isTracing = false;
    m_process->disconnect(this);
    // deleteLater, because this runs inside the tool's own signal.
    m_process.release()->deleteLater();

    // A signal the tool did not handle decides first; its exit code means nothing.
    if (crashed) {
        m_status = QStringLiteral("Stopped");
    } else if (tracing) {
        // A trace that printed any hop line counts as complete, whatever its exit code.
        if (exitCode != 0 && m_traceLines.isEmpty()) {
            m_status = QStringLiteral("Trace failed");
            // Undecodable or blank error text falls back to the generic trace message.
            const std::optional<QString> error = platform::text::decodeUtf8(m_traceError);
            const QString reason = error ? error->trimmed() : QString();
            m_errorMessage = reason.isEmpty() ? traceFailedMessage : reason;
        } else {
            m_status = QStringLiteral("Trace complete");
        }
    } else {
        // A nonzero exit after at least one reply still gives "Complete". Only a nonzero exit with
        // no reply gives "No reply", with the last non-empty error line or the generic message.
        if (exitCode != 0 && m_received < 1) {
            m_status = QStringLiteral("No reply");
            const std::optional<QString> tail = m_errorTail.text();
            m_errorMessage = tail && !tail->isEmpty() ? *tail : noReplyMessage;
        } else {
            m_status = QStringLiteral("Complete");
        }
    }
    emit changed();
}

void PingService::consume(const QString &text)
{
    m_pendingText += text;
    // With pending "64 bytes" and new text " from …\nRequest", the line "64 bytes from …" is
    // handed on and "Request" stays pending.
    qsizetype start = 0;
    for (qsizetype i = 0; i < m_pendingText.size(); ++i) {
        if (!platform::text::isLineBreak(m_pendingText[i]))
            continue;
        const QString line = m_pendingText.mid(start, i - start);
        if (m_isTracing)
            consumeTraceLine(line);
        else
            parse(line);
        start = i + 1;
    }
    // start is just past the last line break seen, so only the unfinished line remains.
    m_pendingText.remove(0, start);
}

void PingService::consumeTraceLine(const QString &line)
{
    const QString trimmed = line.trimmed();
    // Blank trace lines are dropped; the others are kept without surrounding blanks.
    if (!trimmed.isEmpty())
        m_traceLines.append(trimmed);
}

void PingService::parse(const QString &line)
{
    const QStringView view(line);
    // Summary line such as "10 packets transmitted, 7 packets received, …": 10 is read from the
    // start and 7 after the first ", ". These values replace the counts built up line by line.
    if (view.contains(QLatin1StringView("packets transmitted"))) {
        if (const auto sent = integerValue(numericRun(view, 0, false)))
            m_sent = *sent;
        const qsizetype comma = view.indexOf(QLatin1StringView(", "));
        if (comma < 0)
            return;
        if (const auto received = integerValue(numericRun(view, comma + 2, false)))
            m_received = *received;
        return;
    }
    // A lost probe counts as sent. Its sequence is read after "icmp_seq " with a space; without
    // one it becomes m_sent − 1, so after three counted probes an unnumbered timeout gets sequence
    // 3.
    if (view.contains(QLatin1StringView("Request timeout")) || view.contains(QLatin1StringView("Host Unreachable"))) {
        m_sent += 1;
        std::optional<qint64> sequence;
        if (const auto run = runAfter(view, QLatin1StringView("icmp_seq "), true))
            sequence = integerValue(*run);
        PingSample sample;
        sample.sequence = sequence.value_or(m_sent - 1);
        sample.line = line;
        sample.time = m_clock();
        append(std::move(sample));
        return;
    }
    // A reply line needs both "icmp_seq=" and "time=" with numbers; a line that lacks either is
    // ignored and counted neither as sent nor as received.
    if (view.contains(QLatin1StringView("bytes from"))) {
        const auto sequenceRun = runAfter(view, QLatin1StringView("icmp_seq="), true);
        const auto sequence = sequenceRun ? integerValue(*sequenceRun) : std::nullopt;
        if (!sequence)
            return;
        const auto timeRun = runAfter(view, QLatin1StringView("time="), true);
        const auto latency = timeRun ? floatValue(*timeRun) : std::nullopt;
        if (!latency)
            return;
        m_sent += 1;
        m_received += 1;
        PingSample sample;
        sample.sequence = *sequence;
        sample.latencyMilliseconds = latency;
        sample.line = line;
        sample.time = m_clock();
        append(std::move(sample));
    }
}

void PingService::append(PingSample sample)
{
    m_samples.append(std::move(sample));
    // The oldest samples are dropped first; sent and received are not touched.
    while (m_samples.size() > maximumSamples)
        m_samples.removeFirst();
}

void PingService::ErrorTail::append(const QString &text)
{
    if (text.isEmpty())
        return;
    m_buffer += text;
    // Keeps only the last errorTailCharacters: with 1990 held and 30 added, the first 20 are
    // removed.
    if (m_buffer.size() > errorTailCharacters)
        m_buffer.remove(0, m_buffer.size() - errorTailCharacters);
}

std::optional<QString> PingService::ErrorTail::text() const
{
    // The last piece between line breaks that is not empty, trimmed.
    qsizetype end = m_buffer.size();
    // Scans back from the end, and i = −1 stands for the start of the buffer as if it were a
    // break. Trailing breaks only move end. The first piece found decides: for "abc\n  \n" it is "
    // ", which trims to empty and gives no value rather than "abc".
    for (qsizetype i = m_buffer.size() - 1; i >= -1; --i) {
        if (i >= 0 && !platform::text::isLineBreak(m_buffer[i]))
            continue;
        if (end > i + 1) {
            const QString last = m_buffer.mid(i + 1, end - (i + 1)).trimmed();
            if (last.isEmpty())
                return std::nullopt;
            return last;
        }
        end = i;
    }
    return std::nullopt;
}
