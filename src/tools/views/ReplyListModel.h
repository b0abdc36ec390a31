#pragma once

#include "tools/PingSample.h"

#include <QAbstractListModel>
#include <QList>

// The newest samples of a ping run, newest first, at most 50, for the
// replies list. Each row is a sample, identified by its id.
class ReplyListModel : public QAbstractListModel {
    Q_OBJECT
public:
    static constexpr int shownSamples = 50;

    enum Role {
        TimeRole = Qt::UserRole + 1, // time of day text
        LabelRole,                   // "Reply 3" or "Request 3"
        ValueRole,                   // latency text, "Unreachable" or "Timed out"
        AnsweredRole,                // bool: the sample has a latency
        IdRole,                      // QUuid
    };

    explicit ReplyListModel(QObject *parent = nullptr);

    void setSamples(const QList<PingSample> &samples);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QList<PingSample> m_rows;
};
