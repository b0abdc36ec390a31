#pragma once

#include "platform/Clipboard.h"
#include "platform/FilePanel.h"
#include "sites/SiteProfile.h"

#include <QDialog>
#include <QPointer>
#include <QMessageBox>
#include <QStyledItemDelegate>

#include <functional>
#include <memory>

class DeviceListModel;
class IconLabel;
class QLabel;
class QListView;
class QPushButton;

// One device row of the inventory: five cells in their columns, monospaced,
// with a line under it.
class DeviceRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The five column rectangles of a row or heading of this width
    // (130 pt, the rest, 150, 150, 110, default spacing between).
    static QList<QRect> columns(const QRect &row);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;
};

// The saved devices of one network: copy them as text, export them as a
// CSV file, or clear them through the opener's action. The sheet shows the
// copy of the record it was opened with and never writes to the store.
class SiteInventorySheet : public QDialog {
    Q_OBJECT
public:
    struct Services {
        std::shared_ptr<platform::FilePanel> filePanel;
        std::shared_ptr<platform::Clipboard> clipboard;
    };

    SiteInventorySheet(const SiteProfile &site, std::function<void()> clearDevices, Services services,
                       QWidget *parent = nullptr);

    const SiteProfile &site() const { return m_site; }
    QString inventoryText() const;

    void copyAll();
    // Asks where to save, then writes the device CSV; a failure shows its
    // reason on the sheet and leaves any file already there as it was.
    void exportInventory();
    void confirmClearDevices();

    QLabel *titleLabel() const { return m_title; }
    QLabel *subtitleLabel() const { return m_subtitle; }
    QPushButton *copyButton() const { return m_copy; }
    QPushButton *exportButton() const { return m_export; }
    QPushButton *clearButton() const { return m_clear; }
    QPushButton *doneButton() const { return m_done; }
    IconLabel *exportProblem() const { return m_exportProblem; }
    QWidget *emptyState() const { return m_empty; }
    QListView *deviceList() const { return m_list; }
    DeviceListModel *deviceModel() const { return m_model; }
    // "Clear saved devices for …?", while it shows.
    QMessageBox *clearConfirmation() const { return m_confirmation; }

private:
    SiteProfile m_site;
    std::function<void()> m_clearDevices;
    Services m_services;
    DeviceListModel *m_model = nullptr;

    QLabel *m_title = nullptr;
    QLabel *m_subtitle = nullptr;
    QPushButton *m_copy = nullptr;
    QPushButton *m_export = nullptr;
    QPushButton *m_clear = nullptr;
    QPushButton *m_done = nullptr;
    IconLabel *m_exportProblem = nullptr;
    QWidget *m_empty = nullptr;
    QListView *m_list = nullptr;
    QPointer<QMessageBox> m_confirmation;
};
