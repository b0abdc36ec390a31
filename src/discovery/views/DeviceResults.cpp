/*
 * Builds the device section: a title with the "shown of total" count, the search field, a no-match
 * line, and the DeviceTable in a card surface. The table reads through a DeviceSearchModel proxy
 * over the DeviceResultsModel. Typing sets the proxy's query and then renders. Rendering also
 * follows row inserts, removals and resets of both models, so the count stays current whether the
 * search or the scan changes. The table's copy and web requests arrive as proxy indexes. The
 * copied mark is held both in m_copiedDeviceID and in the model, which draws it.
 */
#include "DeviceResults.h"

#include "DeviceDetails.h"
#include "Shown.h"
#include "DeviceResultsModel.h"
#include "DeviceTable.h"

#include "app/AppTheme.h"
#include "app/CardSurface.h"
#include "app/Labels.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

DeviceResults::DeviceResults(DeviceResultsModel *model, std::shared_ptr<platform::Clipboard> clipboard,
                             std::shared_ptr<platform::UrlOpener> urlOpener, QWidget *parent)
    : QWidget(parent), m_model(model), m_clipboard(std::move(clipboard)), m_urlOpener(std::move(urlOpener)),
      m_search(new DeviceSearchModel(model, this))
{
    setObjectName(QStringLiteral("deviceResults"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    auto *header = new QHBoxLayout;
    QLabel *title = plainLabel(QStringLiteral("Discovered devices"), AppTheme::font(13, QFont::DemiBold), QString(), this);
    title->setObjectName(QStringLiteral("deviceResultsTitle"));
    m_count = plainLabel(QString(), AppTheme::captionFont(), QStringLiteral("muted"), this);
    m_count->setObjectName(QStringLiteral("deviceCount"));
    header->addWidget(title);
    header->addStretch(1);
    header->addWidget(m_count);
    column->addLayout(header);

    m_searchField = new QLineEdit(this);
    m_searchField->setObjectName(QStringLiteral("deviceSearchField"));
    m_searchField->setPlaceholderText(QStringLiteral("Search IP, name, MAC or manufacturer"));
    m_searchField->setAccessibleName(QStringLiteral("Search IP, name, MAC or manufacturer"));
    m_searchField->setMaximumWidth(350);
    // The no-match line quotes the typed text, which changes even when the matched rows do not, so
    // every edit renders.
    connect(m_searchField, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_search->setSearchText(text);
        render();
    });
    column->addWidget(m_searchField);

    m_noMatch = plainLabel(QString(), AppTheme::calloutFont(), QStringLiteral("muted"), this);
    m_noMatch->setObjectName(QStringLiteral("noMatchText"));
    m_noMatch->setWordWrap(true);
    m_noMatch->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    column->addWidget(m_noMatch);

    m_table = new DeviceTable;
    m_table->setModel(m_search);
    m_tableSurface = cardSurface(m_table, false);
    m_tableSurface->setObjectName(QStringLiteral("deviceTableSurface"));
    column->addWidget(m_tableSurface);

    connect(m_table, &DeviceTable::copyRequested, this, [this](const QModelIndex &index) {
        // Table indexes belong to the proxy; mapping gives the row in m_model's device list. An
        // index that does not map copies nothing.
        const QModelIndex source = m_search->mapToSource(index);
        if (source.isValid())
            copy(m_model->devices().at(source.row()));
    });
    connect(m_table, &DeviceTable::webRequested, this, [this](const QModelIndex &index) {
        // UrlRole is read through the proxy from the source model, which sets it only on the web
        // column of a device with a web URL. Otherwise, or without an opener, nothing opens.
        const QUrl url = index.data(DeviceResultsModel::UrlRole).toUrl();
        if (url.isValid() && m_urlOpener)
            m_urlOpener->open(url);
    });
    for (const auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(m_search, signal, this, &DeviceResults::render);
    connect(m_search, &QAbstractItemModel::modelReset, this, &DeviceResults::render);
    // The source model is watched too: a new device the search hides changes the total in the
    // count without changing the proxy's rows.
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &DeviceResults::render);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, &DeviceResults::render);
    connect(m_model, &QAbstractItemModel::modelReset, this, &DeviceResults::render);
    render();
}

QString DeviceResults::searchText() const
{
    return m_searchField->text();
}

void DeviceResults::copy(const ScannedDevice &device)
{
    if (m_clipboard)
        m_clipboard->setText(DeviceDetails::copyText(device));
    m_copiedDeviceID = device.address;
    m_model->setCopiedAddress(m_copiedDeviceID);
    // A later copy moves the mark; this reset then leaves it alone.
    QTimer::singleShot(copiedMarkMs, this, [this, address = device.address] {
        if (m_copiedDeviceID == address) {
            m_copiedDeviceID.reset();
            m_model->setCopiedAddress(std::nullopt);
        }
    });
}

void DeviceResults::reset()
{
    // Clearing the field emits textChanged when it held text, which empties the proxy's query and
    // renders.
    m_searchField->clear();
    m_copiedDeviceID.reset();
    // The model is cleared as well, so the copy cell loses its checkmark at once.
    m_model->setCopiedAddress(std::nullopt);
}

void DeviceResults::render()
{
    const int shown = m_search->rowCount();
    // For example, "3 of 12": rows the search lets through, out of all scanned devices.
    m_count->setText(QStringLiteral("%1 of %2").arg(shown).arg(m_model->rowCount()));
    // The no-match line replaces the table only when there are devices but the search hides all of
    // them. An empty scan keeps the empty table shown, with "0 of 0".
    if (shown == 0 && m_model->rowCount() > 0) {
        // The text exactly as typed, spaces included.
        m_noMatch->setText(QStringLiteral("No devices match “") + m_searchField->text() + QStringLiteral("”."));
        setShown(m_tableSurface, false);
        setShown(m_noMatch, true);
    } else {
        setShown(m_noMatch, false);
        setShown(m_tableSurface, true);
    }
}
