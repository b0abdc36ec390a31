/*
 * Builds the window-modal import sheet over a SpreadsheetImportSession, which holds all import
 * state, so the view only forwards user input to the session and repaints from it. The constructor
 * creates the session and three list models over it. It then builds the header, file row, message
 * lines, a two-page body (empty state, then work area) and footer, and connects each session
 * change signal to one render method. Each render method reads the session afresh and overwrites
 * its widgets, so it can run any number of times in any order. The file chooser, table list,
 * default-site field, column pickers and import button are the only paths back into the session.
 */
#include "SpreadsheetImportView.h"

#include "ImportRowDelegates.h"

#include "app/AppTheme.h"
#include "app/Labels.h"
#include "app/SymbolLabel.h"
#include "app/Symbols.h"
#include "sites/ImportListModels.h"
#include "sites/SiteStore.h"
#include "sites/SpreadsheetImportSession.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

QFont captionFont(QFont::Weight weight = QFont::Normal) { return AppTheme::font(10, weight); }
QFont calloutFont() { return AppTheme::font(12); }
QFont headlineFont() { return AppTheme::font(13, QFont::Bold); }

// Every button made here gets an object name and gives up both default roles, because QDialog
// otherwise presses its auto-default button when Return is typed in a line edit.
QPushButton *button(const QString &text, const char *objectName, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(objectName));
    // Return in the default-site field must not press any of them.
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}

// Lists made here are read-only, draw no frame or viewport fill, and scroll only vertically, pixel
// by pixel; their rows are drawn by the delegates the callers install.
QListView *listView(const char *objectName, QWidget *parent)
{
    auto *list = new QListView(parent);
    list->setObjectName(QLatin1String(objectName));
    list->setFrameShape(QFrame::NoFrame);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setProperty("plainRows", true);
    list->viewport()->setAutoFillBackground(false);
    return list;
}

} // namespace

SpreadsheetImportView::SpreadsheetImportView(SiteStore *store, Services services, QWidget *parent)
    : QDialog(parent), m_services(std::move(services))
{
    setObjectName(QStringLiteral("spreadsheetImportSheet"));
    setWindowModality(Qt::WindowModal);
    setFixedSize(940, 730);

    // The session comes first because all three models take it in their constructors, and the
    // builders below bind widgets to those models.
    m_session = new SpreadsheetImportSession(store, m_services.reader, this);
    m_tableModel = new ImportTableListModel(m_session, this);
    m_choicesModel = new ImportColumnChoicesModel(m_session, this);
    m_previewModel = new ImportPreviewModel(m_session, this);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);
    column->addWidget(buildHeader());
    column->addWidget(buildFileRow());

    m_errorLabel = plainLabel(QString(), calloutFont(), QStringLiteral("red"), this);
    m_errorLabel->setObjectName(QStringLiteral("errorMessage"));
    m_errorLabel->setWordWrap(true);
    column->addWidget(m_errorLabel);
    m_resultLabel = plainLabel(QString(), calloutFont(), QStringLiteral("green"), this);
    m_resultLabel->setObjectName(QStringLiteral("resultMessage"));
    m_resultLabel->setWordWrap(true);
    column->addWidget(m_resultLabel);

    // Page 0 is the empty state and page 1 the work area; renderTables switches between them by
    // these indexes, so the add order must stay as it is.
    m_body = new QStackedWidget(this);
    m_body->setObjectName(QStringLiteral("body"));
    m_body->addWidget(buildEmptyState());
    m_body->addWidget(buildWorkArea());
    column->addWidget(m_body, 1);
    column->addWidget(buildFooter());

    // The signals fire only on change, so the three calls below paint the starting state;
    // renderTables also runs renderSelection and renderPreview. Every widget must already exist
    // here, since the render methods dereference them without checks.
    connect(m_session, &SpreadsheetImportSession::messagesChanged, this, &SpreadsheetImportView::renderMessages);
    connect(m_session, &SpreadsheetImportSession::readingChanged, this, &SpreadsheetImportView::renderReading);
    connect(m_session, &SpreadsheetImportSession::tablesChanged, this, &SpreadsheetImportView::renderTables);
    connect(m_session, &SpreadsheetImportSession::selectionChanged, this, &SpreadsheetImportView::renderSelection);
    connect(m_session, &SpreadsheetImportSession::previewChanged, this, &SpreadsheetImportView::renderPreview);
    renderMessages();
    renderReading();
    renderTables();
}

SpreadsheetImportView::~SpreadsheetImportView() = default;

// open() returns at once instead of running a local event loop, so the caller gets the sheet while
// it is showing; with WA_DeleteOnClose the returned pointer is valid only until the sheet closes.
SpreadsheetImportView *SpreadsheetImportView::present(QWidget *presenter, SiteStore *store, Services services)
{
    auto *sheet = new SpreadsheetImportView(store, std::move(services), presenter);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->open();
    return sheet;
}

QWidget *SpreadsheetImportView::buildHeader()
{
    auto *header = new QWidget(this);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(4);
    QLabel *title = plainLabel(QStringLiteral("Import sites from Excel or CSV"), AppTheme::font(20, QFont::Bold), QString(), header);
    title->setObjectName(QStringLiteral("title"));
    titles->addWidget(title);
    QLabel *subtitle = plainLabel(QStringLiteral("Review column matches and networks before adding anything."),
                                  AppTheme::font(13), QStringLiteral("muted"), header);
    subtitle->setObjectName(QStringLiteral("subtitle"));
    titles->addWidget(subtitle);
    row->addLayout(titles);
    row->addStretch(1);
    QPushButton *close = button(QStringLiteral("Close"), "closeButton", header);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    row->addWidget(close, 0, Qt::AlignTop);
    return header;
}

QWidget *SpreadsheetImportView::buildFileRow()
{
    auto *files = new QWidget(this);
    auto *row = new QHBoxLayout(files);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    // renderReading disables this button while the session is reading; chooseFiles checks
    // isReading() again because it is public and can be called without the button.
    m_chooseButton = button(QStringLiteral("Choose files…"), "chooseFilesButton", files);
    m_chooseButton->setProperty("prominent", true);
    m_chooseButton->setProperty(Symbols::propertyName, QStringLiteral("doc.badge.plus"));
    m_chooseButton->setIcon(Symbols::icon(QStringLiteral("doc.badge.plus"), Qt::white, 14));
    connect(m_chooseButton, &QPushButton::clicked, this, &SpreadsheetImportView::chooseFiles);
    row->addWidget(m_chooseButton);
    QLabel *caption = plainLabel(QStringLiteral(".xlsx and .csv · multiple files · stays on this Mac"), AppTheme::font(13),
                                 QStringLiteral("muted"), files);
    caption->setObjectName(QStringLiteral("fileCaption"));
    row->addWidget(caption);
    // The label stays hidden until renderReading finds the session reading.
    m_readingLabel = plainLabel(QString(), AppTheme::font(13), QStringLiteral("muted"), files);
    m_readingLabel->setObjectName(QStringLiteral("readingLabel"));
    row->addWidget(m_readingLabel);
    row->addStretch(1);
    return files;
}

QWidget *SpreadsheetImportView::buildEmptyState()
{
    auto *empty = new QWidget(this);
    empty->setObjectName(QStringLiteral("emptyState"));
    auto *column = new QVBoxLayout(empty);
    column->setSpacing(8);
    column->addStretch(1);
    auto *symbol = new SymbolLabel(QStringLiteral("tablecells"), 44, AppTheme::muted(), empty);
    symbol->setObjectName(QStringLiteral("emptySymbol"));
    column->addWidget(symbol, 0, Qt::AlignHCenter);
    QLabel *title = plainLabel(QStringLiteral("No files selected"), AppTheme::font(20, QFont::Bold), QString(), empty);
    title->setObjectName(QStringLiteral("emptyTitle"));
    column->addWidget(title, 0, Qt::AlignHCenter);
    QLabel *description = plainLabel(
        QStringLiteral("Import a spreadsheet with site, network and subnet columns. Device details are optional."),
        AppTheme::font(13), QStringLiteral("muted"), empty);
    description->setObjectName(QStringLiteral("emptyDescription"));
    description->setAlignment(Qt::AlignHCenter);
    description->setWordWrap(true);
    column->addWidget(description);
    column->addStretch(1);
    return empty;
}

QWidget *SpreadsheetImportView::buildWorkArea()
{
    auto *work = new QWidget(this);
    work->setObjectName(QStringLiteral("workArea"));
    auto *row = new QHBoxLayout(work);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(18);

    auto *left = new QWidget(work);
    left->setFixedWidth(190);
    auto *leftColumn = new QVBoxLayout(left);
    leftColumn->setContentsMargins(0, 0, 0, 0);
    leftColumn->setSpacing(8);
    QLabel *filesHeading = plainLabel(QStringLiteral("FILES & SHEETS"), captionFont(QFont::Bold), QStringLiteral("muted"), left);
    filesHeading->setObjectName(QStringLiteral("filesHeading"));
    leftColumn->addWidget(filesHeading);
    m_tableList = listView("tablesList", left);
    m_tableList->setModel(m_tableModel);
    m_tableList->setItemDelegate(new ImportTableRowDelegate(m_tableList));
    // The view keeps no selection of its own; which table is current lives in the session, so both
    // a click and activation by keyboard or double click pass the row to select() and the session
    // decides.
    m_tableList->setSelectionMode(QAbstractItemView::NoSelection);
    m_tableList->setMouseTracking(true);
    connect(m_tableList, &QListView::clicked, this, [this](const QModelIndex &index) { m_session->select(index.row()); });
    connect(m_tableList, &QListView::activated, this, [this](const QModelIndex &index) { m_session->select(index.row()); });
    leftColumn->addWidget(m_tableList, 1);
    row->addWidget(left);

    auto *right = new QWidget(work);
    auto *rightColumn = new QVBoxLayout(right);
    rightColumn->setContentsMargins(0, 0, 0, 0);
    rightColumn->setSpacing(12);

    m_matching = new QWidget(right);
    m_matching->setObjectName(QStringLiteral("columnMatching"));
    auto *matching = new QVBoxLayout(m_matching);
    matching->setContentsMargins(0, 0, 0, 0);
    matching->setSpacing(12);
    m_matchingHeading = plainLabel(QString(), headlineFont(), QString(), m_matching);
    m_matchingHeading->setObjectName(QStringLiteral("matchingHeading"));
    matching->addWidget(m_matchingHeading);
    auto *fallbackRow = new QHBoxLayout;
    fallbackRow->setSpacing(10);
    fallbackRow->addWidget(plainLabel(QStringLiteral("Default site name"), AppTheme::font(13), QString(), m_matching));
    m_fallbackField = new QLineEdit(m_matching);
    m_fallbackField->setObjectName(QStringLiteral("fallbackSiteField"));
    m_fallbackField->setPlaceholderText(QStringLiteral("Site name"));
    // Bound to textEdited, which fires only when the user types, so the setText in renderSelection
    // on a selection change does not send the text back to the session.
    connect(m_fallbackField, &QLineEdit::textEdited, m_session, &SpreadsheetImportSession::setFallbackSite);
    fallbackRow->addWidget(m_fallbackField, 1);
    matching->addLayout(fallbackRow);
    QLabel *fallbackCaption = plainLabel(QStringLiteral("Used when a row has no site name. Network defaults to Main network."),
                                         captionFont(), QStringLiteral("muted"), m_matching);
    fallbackCaption->setObjectName(QStringLiteral("fallbackCaption"));
    matching->addWidget(fallbackCaption);
    matching->addWidget(buildMappingGrid(m_matching));
    rightColumn->addWidget(m_matching);

    auto *divider = new QFrame(right);
    divider->setObjectName(QStringLiteral("divider"));
    divider->setFixedHeight(1);
    rightColumn->addWidget(divider);

    m_previewHeading = plainLabel(QString(), headlineFont(), QString(), right);
    m_previewHeading->setObjectName(QStringLiteral("previewHeading"));
    rightColumn->addWidget(m_previewHeading);
    // This label and the one below are shown only when renderPreview finds skipped rows or
    // existing networks.
    m_skippedLabel = plainLabel(QString(), captionFont(), QStringLiteral("orange"), right);
    m_skippedLabel->setObjectName(QStringLiteral("skippedCaption"));
    m_skippedLabel->setWordWrap(true);
    rightColumn->addWidget(m_skippedLabel);
    m_existingLabel = plainLabel(QString(), captionFont(), QStringLiteral("orange"), right);
    m_existingLabel->setObjectName(QStringLiteral("existingCaption"));
    rightColumn->addWidget(m_existingLabel);
    m_previewList = listView("previewList", right);
    m_previewList->setModel(m_previewModel);
    m_previewList->setItemDelegate(new ImportPreviewRowDelegate(m_previewList));
    // The view sizes every row like the first instead of measuring each one, which keeps long
    // previews cheap to lay out.
    m_previewList->setUniformItemSizes(true);
    m_previewList->setSelectionMode(QAbstractItemView::NoSelection);
    m_previewList->setFocusPolicy(Qt::NoFocus);
    rightColumn->addWidget(m_previewList, 1);
    row->addWidget(right, 1);
    return work;
}

// Lays the mapping fields out three to a row in the order ImportMapping::gridOrder() gives; for
// example, the fifth field (i = 4) lands at row 1, column 1. Every picker shares m_choicesModel,
// and each is paired in m_pickers with its pointer-to-member, so renderSelection can show the
// selected table's column for it.
QWidget *SpreadsheetImportView::buildMappingGrid(QWidget *parent)
{
    auto *grid = new QWidget(parent);
    grid->setObjectName(QStringLiteral("mappingGrid"));
    auto *layout = new QGridLayout(grid);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setHorizontalSpacing(12);
    layout->setVerticalSpacing(7);
    const QList<ImportMapping::Field> &fields = ImportMapping::gridOrder();
    for (qsizetype i = 0; i < fields.size(); ++i) {
        const ImportMapping::Field &field = fields[i];
        auto *cell = new QWidget(grid);
        auto *stack = new QVBoxLayout(cell);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(3);
        stack->addWidget(plainLabel(field.label, captionFont(), QStringLiteral("muted"), cell));
        auto *picker = new QComboBox(cell);
        picker->setObjectName(QStringLiteral("mappingPicker"));
        picker->setProperty("field", field.label);
        picker->setAccessibleName(field.label);
        picker->setModel(m_choicesModel);
        picker->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        picker->setMinimumContentsLength(8);
        picker->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        const auto member = field.member;
        // activated fires only on a user's choice, not on setCurrentIndex, so the repaint in
        // renderSelection cannot loop back here. The chosen row's columnRole value goes to the
        // session. The combo is then reset to the row of the column the session actually stored,
        // so it never shows a choice the session did not keep. The picker is visible only while a
        // table is selected, and selectedTable() here relies on that.
        connect(picker, &QComboBox::activated, this, [this, picker, member](int row) {
            m_session->setMapping(member, m_choicesModel->index(row).data(ImportColumnChoicesModel::columnRole).toInt());
            picker->setCurrentIndex(m_choicesModel->rowOfColumn(m_session->selectedTable()->mapping.*member));
        });
        stack->addWidget(picker);
        m_pickers.append({member, picker});
        layout->addWidget(cell, int(i / 3), int(i % 3));
    }
    // Equal stretch gives the three picker columns equal shares of the width.
    for (int c = 0; c < 3; ++c)
        layout->setColumnStretch(c, 1);
    return grid;
}

QWidget *SpreadsheetImportView::buildFooter()
{
    // Kept as a member because renderTables hides the whole footer until at least one table is
    // loaded.
    m_footer = new QWidget(this);
    m_footer->setObjectName(QStringLiteral("footer"));
    auto *row = new QHBoxLayout(m_footer);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    auto *shield = new SymbolLabel(QStringLiteral("checkmark.shield"), 12, AppTheme::muted(), m_footer);
    shield->setObjectName(QStringLiteral("footerSymbol"));
    row->addWidget(shield);
    QLabel *note = plainLabel(
        QStringLiteral("Import only saves local site records. It does not scan or change network settings."),
        captionFont(), QStringLiteral("muted"), m_footer);
    note->setObjectName(QStringLiteral("footerNote"));
    row->addWidget(note);
    row->addStretch(1);
    m_importButton = button(QString(), "importButton", m_footer);
    m_importButton->setProperty("prominent", true);
    // The button goes straight to the session; renderPreview sets its label and enables it only
    // when there is at least one new network.
    connect(m_importButton, &QPushButton::clicked, m_session, &SpreadsheetImportSession::importNewNetworks);
    row->addWidget(m_importButton);
    return m_footer;
}

// Does nothing without a file panel or while files are still being read. When the panel returns an
// empty optional, nothing is read and the current tables stay as they are.
void SpreadsheetImportView::chooseFiles()
{
    if (!m_services.filePanel || m_session->isReading())
        return;
    const platform::OpenPanelRequest request{QStringLiteral("Spreadsheets"),
                                             {QStringLiteral("xlsx"), QStringLiteral("csv")}, true};
    const std::optional<QStringList> chosen = m_services.filePanel->chooseFilesToOpen(this, request);
    if (!chosen)
        return;
    m_session->readFiles(*chosen);
}

void SpreadsheetImportView::renderMessages()
{
    // Only nullopt hides a line; a message that holds an empty string still leaves its label
    // visible.
    m_errorLabel->setText(m_session->errorMessage().value_or(QString()));
    m_errorLabel->setVisible(m_session->errorMessage().has_value());
    m_resultLabel->setText(m_session->resultMessage().value_or(QString()));
    m_resultLabel->setVisible(m_session->resultMessage().has_value());
}

void SpreadsheetImportView::renderReading()
{
    const bool reading = m_session->isReading();
    m_chooseButton->setEnabled(!reading);
    m_readingLabel->setVisible(reading);
    // The count is capped at the total. For example, with 2 of 3 files read it shows "Reading 3 of
    // 3 files…", and once all 3 are read it still shows 3 rather than 4.
    m_readingLabel->setText(QStringLiteral("Reading %1 of %2 files…")
                                .arg(std::min(m_session->filesRead() + 1, m_session->filesToRead()))
                                .arg(m_session->filesToRead()));
}

void SpreadsheetImportView::renderTables()
{
    const bool loaded = !m_session->tables().isEmpty();
    // With no tables the empty-state page shows and the footer hides, and the preview and import
    // button are still repainted below.
    m_body->setCurrentIndex(loaded ? 1 : 0);
    m_footer->setVisible(loaded);
    renderSelection();
    renderPreview();
}

void SpreadsheetImportView::renderSelection()
{
    const ImportTable *table = m_session->selectedTable();
    m_matching->setVisible(table != nullptr);
    // With no selected table the matching section is hidden and nothing else in it is touched.
    if (!table)
        return;
    m_matchingHeading->setText(QStringLiteral("Column matching · ") + QString::number(table->rows.size())
                               + QStringLiteral(" rows"));
    m_fallbackField->setText(table->fallbackSite);
    // setCurrentIndex does not emit activated, so restoring each picker here writes nothing back
    // to the session.
    for (const auto &[member, picker] : std::as_const(m_pickers))
        picker->setCurrentIndex(m_choicesModel->rowOfColumn(table->mapping.*member));
    // Keeps the session's selected table in view, including selections that did not come from a
    // click in this list.
    m_tableList->scrollTo(m_tableModel->index(m_session->selectedIndex()));
}

// Worked case: 12 networks of which 9 are new gives "Preview · 12 networks, 9 new", shows "3
// existing networks will be skipped…" because 9 < 12, and labels and enables "Import 9 networks";
// with 0 new the button is disabled.
void SpreadsheetImportView::renderPreview()
{
    const ImportPreview::Result &preview = m_session->preview();
    const int total = int(preview.networks.size());
    const int fresh = m_session->newCount();
    m_previewHeading->setText(QStringLiteral("Preview · ") + QString::number(total) + QStringLiteral(" networks, ")
                              + QString::number(fresh) + QStringLiteral(" new"));
    m_skippedLabel->setText(QString::number(preview.skipped)
                            + QStringLiteral(" rows skipped because their subnet is missing, invalid, or conflicts with "
                                             "another row."));
    m_skippedLabel->setVisible(preview.skipped > 0);
    m_existingLabel->setText(QString::number(total - fresh)
                             + QStringLiteral(" existing networks will be skipped, not overwritten."));
    m_existingLabel->setVisible(fresh < total);
    m_importButton->setText(QStringLiteral("Import ") + QString::number(fresh) + QStringLiteral(" networks"));
    m_importButton->setEnabled(fresh > 0);
}
