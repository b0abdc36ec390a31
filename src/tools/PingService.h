#pragma once

#include "PingSample.h"

#include "platform/StreamingTool.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QStringDecoder>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

// Runs ping or trace route against one target, one child at a time, and
// publishes what comes back: samples and counters for a ping, output lines
// for a trace, and a one-line status. Lives as long as the application and
// changes no setting. Published values change on the GUI thread only; every
// change is followed by changed().
class PingService : public QObject {
    Q_OBJECT
public:
    enum class Mode { four, ten, continuous };
    static QList<Mode> allModes() { return {Mode::four, Mode::ten, Mode::continuous}; }
    // "4 pings", "10 pings", "Continuous": also the picker's labels.
    static QString rawValue(Mode mode);
    static std::optional<Mode> modeFromRawValue(const QString &rawValue);

    static constexpr int maximumSamples = 2000;
    static constexpr int errorTailCharacters = 2000;
    static inline const QString pingPath = QStringLiteral("/sbin/ping");
    static inline const QString traceroutePath = QStringLiteral("/usr/sbin/traceroute");

    using Clock = std::function<QDateTime()>;

    explicit PingService(platform::StreamingToolFactory tools, Clock clock = {}, QObject *parent = nullptr);
    ~PingService() override;

    bool isRunning() const { return m_isRunning; }
    const QList<PingSample> &samples() const { return m_samples; }
    const QStringList &traceLines() const { return m_traceLines; }
    qint64 sent() const { return m_sent; }
    qint64 received() const { return m_received; }
    const QString &status() const { return m_status; }
    const std::optional<QString> &errorMessage() const { return m_errorMessage; }
    bool isTracing() const { return m_isTracing; }

    // Mean of the latencies of the held samples; absent when none has one.
    std::optional<double> averageLatency() const;
    // Percent of probes without reply; absent before the first probe.
    std::optional<double> packetLoss() const;

    void start(const QString &target, Mode mode);
    void startTrace(const QString &target);
    // Interrupts the running ping or trace; its end sets the final status.
    void stop();

    // Whether a trimmed target may be handed to the tools.
    static bool isValidTarget(const QString &target);

signals:
    void changed();

private:
    // The last characters of a ping run's error output.
    class ErrorTail {
    public:
        void append(const QString &text);
        std::optional<QString> text() const;

    private:
        QString m_buffer;
    };

    bool launch(const QString &program, const QStringList &arguments);
    void resetResults();
    void beginRun(bool tracing, const QString &status);
    void onOutput(const QByteArray &chunk);
    void onError(const QByteArray &chunk);
    void onFinished(int exitCode, bool crashed);
    // Adds text to the pending text and hands each complete line on.
    void consume(const QString &text);
    void parse(const QString &line);
    void consumeTraceLine(const QString &line);
    void append(PingSample sample);

    platform::StreamingToolFactory m_tools;
    Clock m_clock;

    bool m_isRunning = false;
    QList<PingSample> m_samples;
    QStringList m_traceLines;
    qint64 m_sent = 0;
    qint64 m_received = 0;
    QString m_status = QStringLiteral("Ready");
    std::optional<QString> m_errorMessage;
    bool m_isTracing = false;

    std::unique_ptr<platform::StreamingTool> m_process;
    QString m_pendingText;
    // Stateful, so a character split across two chunks arrives whole.
    QStringDecoder m_outputDecoder;
    QStringDecoder m_errorDecoder;
    ErrorTail m_errorTail;
    QByteArray m_traceError;
};
