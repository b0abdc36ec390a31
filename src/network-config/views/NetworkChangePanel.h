#pragma once

#include <QStyledItemDelegate>
#include <QWidget>

class IconLabel;
class NetworkConfigurator;
class QLabel;
class QListView;
class QVBoxLayout;
class RollbackListModel;

// Draws one rollback row: the restore symbol, the two lines and the
// "Restore Original" button, which is disabled while a change runs.
class RollbackRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit RollbackRowDelegate(NetworkConfigurator *configurator, QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

    // Where the button sits in a row's rectangle.
    static QRect buttonRect(const QRect &row);
    static QString buttonTitle();

signals:
    void restoreRequested(const QString &service);

private:
    NetworkConfigurator *m_configurator;
    QPersistentModelIndex m_pressed;
};

// The busy line, optionally the outcome of the last change, and one row per
// service whose earlier settings are kept, each with "Restore Original".
// Takes no room when there is nothing to show.
class NetworkChangePanel : public QWidget {
    Q_OBJECT
public:
    NetworkChangePanel(NetworkConfigurator *configurator, bool showsResult, QWidget *parent = nullptr);

    bool showsResult() const { return m_showsResult; }
    QListView *rollbackView() const { return m_rows; }
    RollbackListModel *rollbackModel() const { return m_model; }
    // Which outcome line shows: "busy", "error", "status" or "".
    QString outcome() const;
    QString outcomeText() const;
    bool isFilled() const;
    // The restore button of a row, in the view's viewport coordinates.
    QRect restoreButtonRect(int row) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void render();

    NetworkConfigurator *m_configurator;
    bool m_showsResult;
    QVBoxLayout *m_layout;
    QWidget *m_busy;
    QLabel *m_busyText;
    IconLabel *m_error;
    IconLabel *m_status;
    QListView *m_rows;
    RollbackListModel *m_model;
};
