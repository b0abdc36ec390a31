#pragma once

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <optional>

// One probe's outcome as read from a line of ping's output.
struct PingSample {
    QUuid id = QUuid::createUuid();
    qint64 sequence = 0;
    // Absent: no reply (timeout or unreachable).
    std::optional<double> latencyMilliseconds;
    // The output line, unchanged.
    QString line;
    QDateTime time;

    friend bool operator==(const PingSample &, const PingSample &) = default;
};
