/*
 * Keeps a newest-first copy of at most shownSamples (50) ping samples, one per row. setSamples
 * rebuilds that copy and resets the model only when the copy differs. data derives a label and a
 * value text from the row's sample and hands out pieces of them per role; roleNames exposes the
 * same roles by name.
 */
#include "ReplyListModel.h"

#include "PingFormat.h"

ReplyListModel::ReplyListModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

void ReplyListModel::setSamples(const QList<PingSample> &samples)
{
    QList<PingSample> rows;
    // Example: with 120 samples, first is 70, so indices 119 down to 70 are copied, newest first;
    // with fewer than 50 samples, first clamps to 0 and every sample is kept.
    const qsizetype first = std::max<qsizetype>(0, samples.size() - shownSamples);
    rows.reserve(samples.size() - first);
    for (qsizetype i = samples.size() - 1; i >= first; --i)
        rows.append(samples[i]);
    // An identical update skips the reset, so views keep their scroll position and selection.
    if (rows == m_rows)
        return;
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

int ReplyListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant ReplyListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const PingSample &sample = m_rows[index.row()];
    const bool answered = sample.latencyMilliseconds.has_value();
    // The sequence number goes in with arg(), and the label is "Reply" only when the sample has a
    // latency.
    const QString label = (answered ? QStringLiteral("Reply %1") : QStringLiteral("Request %1")).arg(sample.sequence);
    QString value;
    if (answered)
        value = PingFormat::latency(sample.latencyMilliseconds);
    else if (sample.line.contains(QLatin1String("Unreachable")))
        value = QStringLiteral("Unreachable");
    else
        value = QStringLiteral("Timed out");
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        // Display and accessibility text join time, label and value with two spaces between each.
        return QStringLiteral("%1  %2  %3").arg(PingFormat::timeOfDay(sample.time), label, value);
    case TimeRole:
        return PingFormat::timeOfDay(sample.time);
    case LabelRole:
        return label;
    case ValueRole:
        return value;
    case AnsweredRole:
        return answered;
    case IdRole:
        return sample.id;
    default:
        return {};
    }
}

QHash<int, QByteArray> ReplyListModel::roleNames() const
{
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(TimeRole, "time");
    names.insert(LabelRole, "label");
    names.insert(ValueRole, "value");
    names.insert(AnsweredRole, "answered");
    names.insert(IdRole, "id");
    return names;
}
