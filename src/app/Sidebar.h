#pragma once

#include "AppSection.h"

#include <QColor>
#include <QWidget>

class NetworkMonitor;
class QLabel;
class QListWidget;
class StatusDot;

// The left column: brand header, the nine sections and the live
// connection status with the feedback button.
class Sidebar : public QWidget {
    Q_OBJECT
public:
    // Item data roles of the section rows: the section and its symbol name.
    static constexpr int sectionRole = Qt::UserRole + 1;
    static constexpr int symbolRole = Qt::UserRole + 2;

    Sidebar(AppSection selection, NetworkMonitor *monitor, QWidget *parent = nullptr);

    AppSection selection() const { return m_selection; }
    void setSelection(AppSection section);
    QColor connectionColour() const;
    QString statusText() const;
    QListWidget *sectionList() const { return m_list; }

signals:
    void selectionChanged(AppSection section);
    void feedbackRequested();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void updateStatus();

    AppSection m_selection;
    NetworkMonitor *m_monitor;
    QListWidget *m_list;
    StatusDot *m_dot;
    QLabel *m_status;
};
