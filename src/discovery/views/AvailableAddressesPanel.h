#pragma once

#include "platform/Clipboard.h"

#include <QListView>
#include <QWidget>

#include <memory>

class AvailableAddressesModel;
class QLabel;
class QPushButton;

// The likely free addresses as a grid of cells at least 125 wide, as many
// columns as fit, as tall as its rows (the page scrolls as a whole).
// Addresses can be selected and copied.
class AddressGrid : public QListView {
    Q_OBJECT
public:
    static constexpr int minimumCellWidth = 125;
    static constexpr int rowSpacing = 8;

    explicit AddressGrid(QWidget *parent = nullptr);
    void setModel(QAbstractItemModel *model) override;
    int columns() const { return m_columns; }

signals:
    void copyRequested(const QStringList &addresses);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutCells();
    int m_columns = 1;
};

// The content of the "Likely available IP addresses" card: how many
// addresses gave no response, the advice to verify them, "Copy List", and
// the grid when there is anything to show.
class AvailableAddressesPanel : public QWidget {
    Q_OBJECT
public:
    AvailableAddressesPanel(AvailableAddressesModel *model, std::shared_ptr<platform::Clipboard> clipboard,
                            QWidget *parent = nullptr);

    QPushButton *copyButton() const { return m_copy; }
    AddressGrid *grid() const { return m_grid; }

    // "Copy List": every address, one per line.
    void copyAvailableAddresses();

private:
    void render();

    AvailableAddressesModel *m_model;
    std::shared_ptr<platform::Clipboard> m_clipboard;
    QLabel *m_count = nullptr;
    QPushButton *m_copy = nullptr;
    QWidget *m_divider = nullptr;
    AddressGrid *m_grid = nullptr;
};
