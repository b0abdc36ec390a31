/*
 * Builds the modal inventory sheet for one saved network and the delegate that paints its device
 * rows. The constructor decides once, from the profile copy it holds, whether to show a heading
 * row and device list or an empty state. The delegate and the heading row share one table of
 * column widths and one spacing, so each heading sits over its cells. Copy, export and clear act
 * through the injected clipboard and file panel services and the opener's clear callback. Each of
 * them does nothing when its service or callback is absent.
 */
#include "sites-workspace/views/SiteInventorySheet.h"

#include "app/AppTheme.h"
#include "app/IconLabel.h"
#include "app/Labels.h"
#include "app/SymbolLabel.h"
#include "platform/AtomicFiles.h"
#include "sites-workspace/DeviceInventory.h"
#include "sites-workspace/DeviceListModel.h"
#include "app/ConfirmationDialog.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QListView>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QTextDocument>
#include <QToolTip>
#include <QVBoxLayout>

namespace {

// Gap between adjacent columns. Both the delegate's cell rectangles and the heading row's layout
// spacing use it, which keeps the two aligned.
constexpr int cellSpacing = 8;
// Widths of the five columns, indexed by column number in both the delegate and the heading row.
// The -1 marks the one flexible column, which takes whatever width remains.
const int fixedWidths[] = {130, -1, 150, 150, 110};

QFont cellFont()
{
    return AppTheme::monospacedFont(12);
}

// Makes a fixed-size header button. setAutoDefault(false) keeps it from becoming the dialog's
// default button when it has focus, and only a non-empty symbol name is stored as a styling
// property.
QPushButton *headerButton(const QString &symbol, const QString &title, const char *name, QWidget *parent)
{
    auto *button = new QPushButton(title, parent);
    button->setObjectName(QLatin1String(name));
    if (!symbol.isEmpty())
        button->setProperty("symbol", symbol);
    button->setAutoDefault(false);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return button;
}

} // namespace

QList<QRect> DeviceRowDelegate::columns(const QRect &row)
{
    // The flexible column gets the row width minus the fixed widths (130+150+150+110 = 540) and
    // four gaps of 8, but never less than 40. For an 852-wide row that is 852-540-32 = 280, so
    // cells start at 0, 138, 426, 584 and 742, and the last one ends at 852.
    int fixed = 0;
    for (const int width : fixedWidths)
        fixed += qMax(0, width);
    const int flexible = qMax(40, row.width() - fixed - 4 * cellSpacing);
    QList<QRect> cells;
    int x = row.left();
    for (const int width : fixedWidths) {
        const int w = width < 0 ? flexible : width;
        cells.append(QRect(x, row.top(), w, row.height()));
        x += w + cellSpacing;
    }
    return cells;
}

QSize DeviceRowDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    // One text line plus 19 px. paint trims 9 from the top and 10 from the bottom, which leaves
    // exactly the font height for the cells, and the last pixel row holds the separator. The width
    // is only nominal.
    return QSize(400, QFontMetrics(cellFont()).height() + 18 + 1);
}

void DeviceRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    painter->save();
    const QRect row = option.rect.adjusted(0, 9, 0, -10);
    const QList<QRect> cells = columns(row);
    const QFontMetrics metrics(cellFont());
    painter->setFont(cellFont());
    painter->setPen(AppTheme::foreground());
    for (int column = 0; column < DeviceListModel::columnCount; ++column) {
        // Column texts come from roles offset from addressRole by the column index, so the model's
        // five roles must be consecutive and in column order.
        const QString text = index.data(DeviceListModel::addressRole + column).toString();
        painter->drawText(cells[column], Qt::AlignLeft | Qt::AlignVCenter,
                          metrics.elidedText(text, Qt::ElideRight, cells[column].width()));
    }
    // The separator lies along the item's bottom pixel row, inside the margin that sizeHint
    // reserves.
    painter->fillRect(QRect(option.rect.left(), option.rect.bottom(), option.rect.width(), 1), AppTheme::border());
    painter->restore();
}

bool DeviceRowDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                                  const QModelIndex &index)
{
    // Only tooltip events on a real row are handled here; everything else goes to the base class.
    if (event->type() != QEvent::ToolTip || !index.isValid())
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    // A cut-off cell shows its whole text, as plain text.
    const QList<QRect> cells = columns(option.rect);
    for (int column = 0; column < cells.size(); ++column) {
        if (!cells[column].contains(event->pos()))
            continue;
        const QString text = index.data(DeviceListModel::addressRole + column).toString();
        // A cell counts as cut off when its full text is wider than its rectangle, which is the
        // same case in which paint elides it.
        if (QFontMetrics(cellFont()).horizontalAdvance(text) > cells[column].width()) {
            showPlainToolTip(event->globalPos(), text, view);
            return true;
        }
    }
    // When no truncated cell is under the pointer, any tooltip still showing is hidden. The event
    // is marked ignored, and returning true tells the view the delegate dealt with it.
    QToolTip::hideText();
    event->ignore();
    return true;
}

SiteInventorySheet::SiteInventorySheet(const SiteProfile &site, std::function<void()> clearDevices, Services services,
                                       QWidget *parent)
    : QDialog(parent), m_site(site), m_clearDevices(std::move(clearDevices)), m_services(std::move(services))
{
    setObjectName(QStringLiteral("siteInventorySheet"));
    setWindowTitle(inventory::title(m_site));
    // The sheet blocks its parent window while open.
    setWindowModality(Qt::WindowModal);
    setModal(true);
    setFixedSize(900, 520);
    // This is read only once. The sheet never rebuilds its content, so this choice holds for its
    // whole lifetime.
    const bool hasDevices = inventory::hasDevices(m_site);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(18);

    auto *header = new QHBoxLayout;
    auto *titles = new QVBoxLayout;
    titles->setSpacing(4);
    m_title = plainLabel(inventory::title(m_site), AppTheme::title2Font(), QString(), this);
    m_title->setObjectName(QStringLiteral("inventoryTitle"));
    m_subtitle = plainLabel(inventory::subtitle(m_site), AppTheme::bodyFont(), QStringLiteral("muted"), this);
    m_subtitle->setObjectName(QStringLiteral("inventorySubtitle"));
    titles->addWidget(m_title);
    titles->addWidget(m_subtitle);
    header->addLayout(titles, 1);
    m_copy = headerButton(QStringLiteral("doc.on.doc"), tr("Copy All"), "copyAllButton", this);
    m_export = headerButton(QStringLiteral("square.and.arrow.up"), tr("Export CSV"), "exportCSVButton", this);
    m_clear = headerButton(QString(), tr("Clear Devices"), "clearDevicesButton", this);
    m_clear->setProperty("destructiveText", true);
    m_done = headerButton(QString(), tr("Done"), "doneButton", this);
    // The three data actions are always created and connected and are only hidden when there are
    // no devices, so their pointers and accessors are never null.
    for (QPushButton *button : {m_copy, m_export, m_clear}) {
        button->setVisible(hasDevices);
        header->addWidget(button);
    }
    header->addWidget(m_done);
    layout->addLayout(header);

    // Hidden until an export fails. exportInventory then sets its text to the failure reason, and
    // hides it again after a later successful write.
    m_exportProblem = new IconLabel(QStringLiteral("exclamationmark.triangle.fill"), QString(), AppTheme::calloutFont(), this);
    m_exportProblem->setObjectName(QStringLiteral("exportProblem"));
    m_exportProblem->setTone(QStringLiteral("orange"));
    m_exportProblem->setWordWrap(true);
    m_exportProblem->hide();
    layout->addWidget(m_exportProblem);

    if (hasDevices) {
        auto *headings = new QWidget(this);
        headings->setObjectName(QStringLiteral("columnHeadings"));
        auto *headingRow = new QHBoxLayout(headings);
        headingRow->setContentsMargins(0, 0, 0, 0);
        headingRow->setSpacing(cellSpacing);
        const QStringList titlesOfColumns = inventory::columnTitles();
        // Each heading takes its column's fixed width. The flexible column's heading gets stretch
        // 1 so it absorbs the rest, matching DeviceRowDelegate::columns.
        for (int column = 0; column < titlesOfColumns.size(); ++column) {
            QLabel *heading = plainLabel(titlesOfColumns[column], AppTheme::captionFont() , QStringLiteral("muted"), headings);
            QFont font = heading->font();
            font.setWeight(QFont::DemiBold);
            heading->setFont(font);
            if (fixedWidths[column] > 0)
                heading->setFixedWidth(fixedWidths[column]);
            headingRow->addWidget(heading, fixedWidths[column] > 0 ? 0 : 1);
        }
        layout->addWidget(headings);

        // The list and model exist only on this branch. When the site has no devices, deviceList()
        // and deviceModel() stay null and emptyState() is set instead.
        m_model = new DeviceListModel(inventory::devices(m_site), this);
        m_list = new QListView(this);
        m_list->setObjectName(QStringLiteral("deviceList"));
        m_list->setModel(m_model);
        m_list->setItemDelegate(new DeviceRowDelegate(m_list));
        // Every row returns the same sizeHint, so uniform sizes lets the view skip measuring each
        // row.
        m_list->setUniformItemSizes(true);
        m_list->setSelectionMode(QAbstractItemView::NoSelection);
        m_list->setFocusPolicy(Qt::NoFocus);
        m_list->setFrameShape(QFrame::NoFrame);
        m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Keeping the scroll bar always on keeps the viewport width constant. The heading row's
        // trailing margin then matches the list whether or not it overflows.
        m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        m_list->setMinimumHeight(260);
        m_list->setProperty("plainRows", true);
        m_list->setMouseTracking(true);
        layout->addWidget(m_list, 1);
        // The headings stand over the cells, beside the list's scroll bar.
        headingRow->setContentsMargins(0, 0, m_list->verticalScrollBar()->sizeHint().width(), 0);
    } else {
        m_empty = new QWidget(this);
        m_empty->setObjectName(QStringLiteral("noDevices"));
        m_empty->setMinimumHeight(260);
        auto *empty = new QVBoxLayout(m_empty);
        empty->setSpacing(8);
        empty->addStretch(1);
        auto *symbol = new SymbolLabel(QStringLiteral("desktopcomputer.slash"), 40, AppTheme::muted(), m_empty);
        symbol->setAlignment(Qt::AlignCenter);
        empty->addWidget(symbol, 0, Qt::AlignHCenter);
        QLabel *heading = plainLabel(tr("No saved devices"), AppTheme::title2Font(), QString(), m_empty);
        heading->setAlignment(Qt::AlignCenter);
        empty->addWidget(heading, 0, Qt::AlignHCenter);
        QLabel *description = plainLabel(tr("This site has no saved device inventory."), AppTheme::bodyFont(),
                                         QStringLiteral("muted"), m_empty);
        description->setAlignment(Qt::AlignCenter);
        empty->addWidget(description, 0, Qt::AlignHCenter);
        empty->addStretch(1);
        layout->addWidget(m_empty, 1);
    }

    connect(m_copy, &QPushButton::clicked, this, &SiteInventorySheet::copyAll);
    connect(m_export, &QPushButton::clicked, this, &SiteInventorySheet::exportInventory);
    connect(m_clear, &QPushButton::clicked, this, &SiteInventorySheet::confirmClearDevices);
    // Done closes through reject; no path here calls accept.
    connect(m_done, &QPushButton::clicked, this, &QDialog::reject);
}

QString SiteInventorySheet::inventoryText() const
{
    return inventory::clipboardText(m_site);
}

void SiteInventorySheet::copyAll()
{
    // Copies the same text inventoryText returns. Without a clipboard service nothing happens and
    // no message appears.
    if (m_services.clipboard)
        m_services.clipboard->setText(inventoryText());
}

void SiteInventorySheet::exportInventory()
{
    if (!m_services.filePanel)
        return;
    // The panel offers a CSV save with the site's suggested file name; an unset result means the
    // user cancelled.
    const std::optional<QString> path = m_services.filePanel->chooseFileToSave(
        this, platform::SavePanelRequest{tr("Comma-separated values"), {QStringLiteral("csv")},
                                         inventory::deviceFileName(m_site)});
    // A cancel or an empty path leaves the sheet as it was, including any earlier export problem
    // still showing.
    if (!path || path->isEmpty())
        return;
    // writeFileAtomically returns a reason only on failure; an empty optional means the CSV was
    // written.
    if (const std::optional<QString> reason = platform::writeFileAtomically(*path, inventory::deviceCsv(m_site))) {
        m_exportProblem->setText(*reason);
        m_exportProblem->show();
        return;
    }
    m_exportProblem->hide();
}

void SiteInventorySheet::confirmClearDevices()
{
    // While a confirmation exists the QPointer is set, so repeated clicks do not stack another
    // dialog. It becomes null once that dialog object is destroyed.
    if (m_confirmation)
        return;
    m_confirmation = confirmationDialog(
        tr("Clear saved devices for ") + m_site.networkLabel() + tr("?"),
        tr("Device IPs, names, vendors, MAC addresses and ports will be removed from this network. Its name and scan "
           "range remain. Other networks, current Discover results and exported backups are unchanged."),
        tr("Clear Devices"), this);
    m_confirmation->setObjectName(QStringLiteral("clearDevicesConfirmation"));
    // Only the button with the destructive role runs the opener's clear action; any other button
    // just dismisses the dialog.
    connect(m_confirmation, &QMessageBox::buttonClicked, this, [this](QAbstractButton *button) {
        if (m_confirmation && m_confirmation->buttonRole(button) == QMessageBox::DestructiveRole && m_clearDevices)
            m_clearDevices();
    });
    // open() shows the dialog window-modal and returns at once; the answer arrives through the
    // buttonClicked handler above.
    m_confirmation->open();
}
