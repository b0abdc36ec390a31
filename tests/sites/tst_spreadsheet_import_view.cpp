// The spreadsheet import sheet over a real store (in-memory defaults), real
// files built in a temporary folder and a fake file panel.

#ifndef Q_MOC_RUN
#include "WorkbookFixtures.h"
#endif

#include "FakeDesktop.h"
#include "FakePlatform.h"
#include "MemoryUserDefaults.h"
#include "SiteFixtures.h"

#include "app/AppTheme.h"
#include "app/SymbolLabel.h"
#include "app/Symbols.h"
#include "sites/ImportListModels.h"
#include "sites/SiteStore.h"
#include "sites/SpreadsheetImportSession.h"
#include "sites/views/SpreadsheetImportView.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QtTest>

// Qt Test case that drives a SpreadsheetImportView through its child widgets, each found by object
// name. Every slot runs between init and cleanup on a newly built folder, store, panel and view.
class SpreadsheetImportViewTest : public QObject {
    Q_OBJECT

private slots:
    // Replaces the temporary folder, defaults, English-locale store and fake panel on every slot,
    // so files and saved sites never carry over from one test to the next. It then shows the view
    // and waits until it is exposed, because isVisible checks in the slots only mean something
    // once the window is really on screen.
    void init();
    void cleanup();
    void freshSheet();
    void panelOffersSpreadsheets();
    void csvAndWorkbookGiveThreeTables();
    void readsAtMostThirtyFiles();
    void newChoiceDropsEdits();
    void cancelChangesNothing();
    void importAddsOnlyNewNetworks();
    void importOneNetwork();
    // The view was given a raw pointer to the store, so the view is deleted first and the store is
    // reset only afterwards.
    void savedMainNetworkExists();
    void oneFailedFile();
    void everyFileFails();
    void noSavedSites();
    void mappingPickers();
    void defaultSiteName();
    void skippedRowsCaption();
    void returnDoesNotImport();
    void readingShowsProgress();
    void outsideTextIsPlain();
    void closeAndPresent();
    void screenshots();

private:
    // Searches all descendants of the view for a widget of type T with this object name. It stops
    // the whole run with qFatal instead of returning null, so a renamed widget fails at once with
    // its name rather than crashing later on a null pointer.
    template<typename T> T *child(const char *name) const
    {
        T *found = m_view->findChild<T *>(QLatin1String(name));
        if (!found)
            qFatal("no %s", name);
        return found;
    }
    QString text(const char *name) const { return child<QLabel>(name)->text(); }
    // isVisible is true only when the widget and every ancestor are shown, so a hidden work area
    // also hides everything inside it.
    bool shown(const char *name) const { return child<QWidget>(name)->isVisible(); }
    // Writes the bytes to a file in the temporary folder and returns its full path, ready to hand
    // to the fake panel. Truncate lets a second write under the same name replace the first, and a
    // short write is fatal.
    QString write(const QString &name, const QByteArray &bytes)
    {
        QFile file(m_dir->filePath(name));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(name));
        return file.fileName();
    }
    // Chooses the files through the panel and waits until they are read.
    void choose(const QStringList &paths)
    {
        // The panel must be primed before the click, because the click is what opens it and takes
        // these paths.
        m_panel->choose(paths);
        QTest::mouseClick(child<QPushButton>("chooseFilesButton"), Qt::LeftButton);
        // Reading runs asynchronously, so QTRY_VERIFY keeps spinning the event loop until the
        // session reports that it has finished.
        QTRY_VERIFY(!m_view->session()->isReading());
    }
    QStringList tableLabels() const
    {
        // Collects the display text of every row in the tables list's model, in row order.
        QStringList labels;
        QAbstractItemModel *model = child<QListView>("tablesList")->model();
        for (int row = 0; row < model->rowCount(); ++row)
            labels << model->index(row, 0).data().toString();
        return labels;
    }
    int selectedRow() const
    {
        QAbstractItemModel *model = child<QListView>("tablesList")->model();
        // Returns the first row whose selectedRole is true, or -1 when no row is selected.
        for (int row = 0; row < model->rowCount(); ++row) {
            if (model->index(row, 0).data(ImportTableListModel::selectedRole).toBool())
                return row;
        }
        return -1;
    }
    QStringList previewRows() const
    {
        QStringList rows;
        QAbstractItemModel *model = child<QListView>("previewList")->model();
        // Flattens each preview row into "title | detail", plus " | Exists" when existsRole is
        // set, so a whole row can be compared as one string.
        for (int row = 0; row < model->rowCount(); ++row) {
            const QModelIndex index = model->index(row, 0);
            rows << index.data().toString() + QStringLiteral(" | ") + index.data(ImportPreviewModel::detailRole).toString()
                    + (index.data(ImportPreviewModel::existsRole).toBool() ? QStringLiteral(" | Exists") : QString());
        }
        return rows;
    }
    QComboBox *picker(const QString &label) const
    {
        // Matches on the combo's "field" property, which holds the field label, because every
        // picker shares the object name "mappingPicker".
        for (QComboBox *box : m_view->findChildren<QComboBox *>(QStringLiteral("mappingPicker"))) {
            if (box->property("field").toString() == label)
                return box;
        }
        qFatal("no picker %s", qPrintable(label));
    }
    QString sevenNetworks()
    {
        // Builds a table for one site, "Venue", with networks "Net 0" to "Net 6", where network i
        // sits on 10.0.i.0/24. This gives seven distinct networks and no skipped rows.
        QByteArray csv = "Site,Network,Subnet\n";
        for (int i = 0; i < 7; ++i)
            csv += "Venue,Net " + QByteArray::number(i) + ",10.0." + QByteArray::number(i) + ".0/24\n";
        return write(QStringLiteral("Seven.csv"), csv);
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    // Shared because the same defaults object is handed to the store.
    std::shared_ptr<fakes::MemoryUserDefaults> m_defaults;
    std::unique_ptr<SiteStore> m_store;
    std::shared_ptr<fakes::FakeFilePanel> m_panel;
    // The test owns this view through a raw pointer and deletes it explicitly in cleanup and in
    // readingShowsProgress.
    SpreadsheetImportView *m_view = nullptr;
};

void SpreadsheetImportViewTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_defaults = std::make_shared<fakes::MemoryUserDefaults>();
    m_store = std::make_unique<SiteStore>(m_defaults, SiteStore::Clock(), QLocale(QLocale::English),
                                          std::make_shared<fakes::FakeFieldLinks>());
    m_panel = std::make_shared<fakes::FakeFilePanel>();
    m_view = new SpreadsheetImportView(m_store.get(), {m_panel, std::make_shared<SpreadsheetReader>()});
    m_view->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_view));
}

void SpreadsheetImportViewTest::cleanup()
{
    delete m_view;
    m_view = nullptr;
    m_store.reset();
}

void SpreadsheetImportViewTest::freshSheet()
{
    // Checks the untouched sheet: fixed size, window modality, titles and captions. Only the empty
    // state may be shown; the messages, reading label, work area and footer stay hidden.
    QCOMPARE(m_view->size(), QSize(940, 730));
    QCOMPARE(m_view->windowModality(), Qt::WindowModal);
    QCOMPARE(text("title"), QStringLiteral("Import sites from Excel or CSV"));
    QCOMPARE(text("subtitle"), QStringLiteral("Review column matches and networks before adding anything."));
    QPushButton *chooseButton = child<QPushButton>("chooseFilesButton");
    QCOMPARE(chooseButton->text(), QStringLiteral("Choose files…"));
    // The button's symbol is stored as a property. Symbols::isKnown confirms that the name exists,
    // so the icon cannot silently be blank.
    QCOMPARE(chooseButton->property(Symbols::propertyName).toString(), QStringLiteral("doc.badge.plus"));
    QVERIFY(Symbols::isKnown(QStringLiteral("doc.badge.plus")));
    QVERIFY(chooseButton->isEnabled());
    QCOMPARE(text("fileCaption"), QStringLiteral(".xlsx and .csv · multiple files · stays on this Mac"));
    QVERIFY(!shown("errorMessage"));
    QVERIFY(!shown("resultMessage"));
    QVERIFY(!shown("readingLabel"));
    QVERIFY(shown("emptyState"));
    QVERIFY(!shown("workArea"));
    QCOMPARE(text("emptyTitle"), QStringLiteral("No files selected"));
    QCOMPARE(text("emptyDescription"),
             QStringLiteral("Import a spreadsheet with site, network and subnet columns. Device details are optional."));
    QCOMPARE(child<SymbolLabel>("emptySymbol")->symbol(), QStringLiteral("tablecells"));
    QVERIFY(Symbols::isKnown(QStringLiteral("tablecells")));
    QVERIFY(!shown("footer"));
    QCOMPARE(child<QPushButton>("closeButton")->text(), QStringLiteral("Close"));
}

void SpreadsheetImportViewTest::panelOffersSpreadsheets()
{
    // A cancelled panel returns no paths, so this test only inspects the request the click sent.
    m_panel->cancel();
    QTest::mouseClick(child<QPushButton>("chooseFilesButton"), Qt::LeftButton);
    QCOMPARE(m_panel->requests.size(), 1);
    const platform::OpenPanelRequest &request = m_panel->requests[0];
    QVERIFY(request.allowsMultipleSelection);
    QCOMPARE(request.extensions, (QStringList{"xlsx", "csv"}));
    // Both letter cases (and any mix) of the extensions are offered.
    QCOMPARE(platform::FilePanel::nameFilter(request), QStringLiteral("Spreadsheets (*.[xX][lL][sS][xX] *.[cC][sS][vV])"));
    // wildcardToRegularExpression anchors the pattern to the whole name, so "Venue.xls" fails
    // instead of matching as a prefix.
    const QRegularExpression pattern(
        QRegularExpression::wildcardToRegularExpression(QStringLiteral("*.[xX][lL][sS][xX]")));
    QVERIFY(pattern.match(QStringLiteral("VENUE.XLSX")).hasMatch());
    QVERIFY(pattern.match(QStringLiteral("Venue.Xlsx")).hasMatch());
    QVERIFY(!pattern.match(QStringLiteral("Venue.xls")).hasMatch());
}

void SpreadsheetImportViewTest::csvAndWorkbookGiveThreeTables()
{
    const QString csv = write(QStringLiteral("Plan.csv"), "Site,Subnet\nHall,10.0.0.0/24\n");
    // The CSV yields one table and the workbook fixture yields two sheets, each labelled "file ·
    // sheet". The first table starts selected, and its fallback site defaults to the file's base
    // name.
    const QString workbook = write(QStringLiteral("Venue.xlsx"), fixtures::zipOf(fixtures::desktopWorkbookParts()).bytes());
    choose({csv, workbook});
    QCOMPARE(tableLabels(), (QStringList{"Plan.csv", "Venue.xlsx · Devices", "Venue.xlsx · Ranges"}));
    QCOMPARE(selectedRow(), 0);
    QVERIFY(shown("workArea"));
    QVERIFY(!shown("emptyState"));
    QVERIFY(shown("footer"));
    QCOMPARE(text("matchingHeading"), QStringLiteral("Column matching · 1 rows"));
    QCOMPARE(child<QLineEdit>("fallbackSiteField")->text(), QStringLiteral("Plan"));
    QCOMPARE(child<QLineEdit>("fallbackSiteField")->placeholderText(), QStringLiteral("Site name"));
    QCOMPARE(text("fallbackCaption"), QStringLiteral("Used when a row has no site name. Network defaults to Main network."));

    // Pressing a table's button selects it.
    QListView *list = child<QListView>("tablesList");
    // Rows of a QListView are not widgets, so the click lands on the viewport at the centre of row
    // 2's visual rect.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(2, 0)).center());
    QCOMPARE(selectedRow(), 2);
    QCOMPARE(text("matchingHeading"), QStringLiteral("Column matching · 1 rows"));
    // For a workbook sheet, the default fallback site is the sheet name rather than the file name.
    QCOMPARE(child<QLineEdit>("fallbackSiteField")->text(), QStringLiteral("Ranges"));
    QCOMPARE(picker("Subnet / CIDR")->currentText(), QStringLiteral("Subnet"));
    // The preview covers every table, not only the selected one.
    QCOMPARE(text("previewHeading"), QStringLiteral("Preview · 3 networks, 3 new"));
}

void SpreadsheetImportViewTest::readsAtMostThirtyFiles()
{
    QStringList paths;
    for (int i = 1; i <= 31; ++i)
        paths << write(QStringLiteral("Plan %1.csv").arg(i, 2, 10, QLatin1Char('0')), "Site,Subnet\nHall,10.0.0.0/24\n");
    choose(paths);
    const QStringList labels = tableLabels();
    QCOMPARE(labels.size(), 30);
    QCOMPARE(labels.last(), QStringLiteral("Plan 30.csv"));
    QVERIFY(!shown("errorMessage"));
}

void SpreadsheetImportViewTest::newChoiceDropsEdits()
{
    const QString csv = write(QStringLiteral("Plan.csv"), "Site,Subnet\n,10.0.0.0/24\n");
    choose({csv});
    QLineEdit *field = child<QLineEdit>("fallbackSiteField");
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("Arena"));
    // Emitting activated(0) directly stands in for a user picking "Not mapped". The test then
    // checks that the edited fallback site reached the session.
    picker("Subnet / CIDR")->activated(0);
    QCOMPARE(m_view->session()->tables()[0].fallbackSite, QStringLiteral("Arena"));
    // Choosing the same file again rebuilds the table from scratch. The fallback returns to
    // "Plan", the subnet picker returns to its automatic column, and the blank Site cell again
    // takes "Plan".
    choose({csv});
    QCOMPARE(field->text(), QStringLiteral("Plan"));
    QCOMPARE(picker("Subnet / CIDR")->currentText(), QStringLiteral("Subnet"));
    QCOMPARE(previewRows(), QStringList{"Plan · Main network | 10.0.0.1 – 10.0.0.254 · 0 devices"});
}

void SpreadsheetImportViewTest::cancelChangesNothing()
{
    choose({sevenNetworks()});
    QTest::mouseClick(child<QPushButton>("importButton"), Qt::LeftButton);
    QVERIFY(shown("resultMessage"));
    // Cancelling a new choice starts no read, so isReading is already false right after the click.
    // The result message and the table list are left exactly as they were.
    m_panel->cancel();
    QTest::mouseClick(child<QPushButton>("chooseFilesButton"), Qt::LeftButton);
    QVERIFY(!m_view->session()->isReading());
    QCOMPARE(text("resultMessage"), QStringLiteral("Added 7 networks to Sites."));
    QVERIFY(shown("resultMessage"));
    QCOMPARE(tableLabels(), QStringList{"Seven.csv"});
}

void SpreadsheetImportViewTest::importAddsOnlyNewNetworks()
{
    // "VENUE" and "net-6" differ from the CSV's "Venue" and "Net 6" in case and punctuation, yet
    // both are counted as existing networks. That leaves 7 - 2 = 5 networks to add.
    m_store->update(fixtures::profile(QStringLiteral("Venue"), QStringLiteral("Net 5")));
    m_store->update(fixtures::profile(QStringLiteral("VENUE"), QStringLiteral("net-6")));
    choose({sevenNetworks()});
    QCOMPARE(text("previewHeading"), QStringLiteral("Preview · 7 networks, 5 new"));
    QCOMPARE(text("existingCaption"), QStringLiteral("2 existing networks will be skipped, not overwritten."));
    QVERIFY(shown("existingCaption"));
    QPushButton *import = child<QPushButton>("importButton");
    QCOMPARE(import->text(), QStringLiteral("Import 5 networks"));
    QVERIFY(import->isEnabled());
    QCOMPARE(previewRows().filter(QStringLiteral("Exists")).size(), 2);

    QTest::mouseClick(import, Qt::LeftButton);
    QCOMPARE(text("resultMessage"), QStringLiteral("Added 5 networks to Sites."));
    QVERIFY(shown("resultMessage"));
    QVERIFY(!shown("errorMessage"));
    // The 2 saved sites plus the 5 added ones make 7.
    QCOMPARE(m_store->sites().size(), 7);
    // Still open, now with everything saved.
    QVERIFY(m_view->isVisible());
    // The sheet stays open and the preview is recomputed against the store. All seven networks now
    // exist, so the import button reads "Import 0 networks" and is disabled.
    QCOMPARE(text("previewHeading"), QStringLiteral("Preview · 7 networks, 0 new"));
    QCOMPARE(text("existingCaption"), QStringLiteral("7 existing networks will be skipped, not overwritten."));
    QCOMPARE(import->text(), QStringLiteral("Import 0 networks"));
    QVERIFY(!import->isEnabled());
    QCOMPARE(previewRows().filter(QStringLiteral("Exists")).size(), 7);
    QCOMPARE(tableLabels(), QStringList{"Seven.csv"});
}

void SpreadsheetImportViewTest::importOneNetwork()
{
    choose({write(QStringLiteral("One.csv"), "Site,Subnet\nHall,10.0.0.0/24\n")});
    QTest::mouseClick(child<QPushButton>("importButton"), Qt::LeftButton);
    QCOMPARE(text("resultMessage"), QStringLiteral("Added 1 networks to Sites."));
    QCOMPARE(m_store->sites().value(0).name, QStringLiteral("Hall"));
    // The site's scan start is the first host of the /24, which is 10.0.0.1.
    QCOMPARE(m_store->sites().value(0).scanStart, std::optional<QString>(QStringLiteral("10.0.0.1")));
}

void SpreadsheetImportViewTest::savedMainNetworkExists()
{
    // A profile with only a site name is expected to match "hall a · Main network", with case
    // ignored. The Stage row is new, so 1 network is added and the store ends with 2 sites.
    m_store->update(fixtures::profile(QStringLiteral("Hall A")));
    choose({write(QStringLiteral("Plan.csv"), "Site,Network,Subnet\nhall a,Main network,10.0.0.0/24\nHall A,Stage,10.0.1.0/24\n")});
    QCOMPARE(previewRows(), (QStringList{"hall a · Main network | 10.0.0.1 – 10.0.0.254 · 0 devices | Exists",
                                         "Hall A · Stage | 10.0.1.1 – 10.0.1.254 · 0 devices"}));
    QTest::mouseClick(child<QPushButton>("importButton"), Qt::LeftButton);
    QCOMPARE(text("resultMessage"), QStringLiteral("Added 1 networks to Sites."));
    QCOMPARE(m_store->sites().size(), 2);
}

void SpreadsheetImportViewTest::oneFailedFile()
{
    const QString bad = write(QStringLiteral("Old.xls"), "x");
    const QString good = write(QStringLiteral("Plan.csv"), "Site,Subnet\nHall,10.0.0.0/24\n");
    // The .xls file fails with its own message while the good CSV still loads. The work area shows
    // because at least one table was read.
    choose({bad, good});
    QCOMPARE(text("errorMessage"), QStringLiteral("Choose .csv or .xlsx files. Older .xls files are not supported."));
    QVERIFY(shown("errorMessage"));
    QCOMPARE(tableLabels(), QStringList{"Plan.csv"});
    QVERIFY(shown("workArea"));

    // A new choice clears the red message.
    choose({good});
    QVERIFY(!shown("errorMessage"));
}

void SpreadsheetImportViewTest::everyFileFails()
{
    // When no file yields a table, each file's failure message is joined with a newline, in file
    // order. The empty state stays and the footer stays hidden.
    choose({write(QStringLiteral("Blank.csv"), "\n"), write(QStringLiteral("Text.xlsx"), "not a zip")});
    QCOMPARE(text("errorMessage"),
             QStringLiteral("Blank.csv is empty.\nCould not read Text.xlsx or its sheet is too large."));
    QVERIFY(shown("emptyState"));
    QVERIFY(!shown("footer"));
}

void SpreadsheetImportViewTest::noSavedSites()
{
    choose({sevenNetworks()});
    // With an empty store no row is marked as existing, the existing-networks caption is hidden,
    // and all seven networks count as new.
    QVERIFY(previewRows().filter(QStringLiteral("Exists")).isEmpty());
    QVERIFY(!shown("existingCaption"));
    QCOMPARE(text("previewHeading"), QStringLiteral("Preview · 7 networks, 7 new"));
}

void SpreadsheetImportViewTest::mappingPickers()
{
    // Only "Venue" maps automatically, to Site; "Notes" and "Address" match no field. Every picker
    // lists "Not mapped" first and then each column, and the blank third header is offered as
    // "Column 3", counting from 1.
    choose({write(QStringLiteral("Plan.csv"), "Venue,Notes,,Address\nHall,10.0.0.0/24,x,10.0.0.9\n")});
    const QList<QComboBox *> pickers = m_view->findChildren<QComboBox *>(QStringLiteral("mappingPicker"));
    QStringList labels;
    for (QComboBox *box : pickers)
        labels << box->property("field").toString();
    QCOMPARE(labels, (QStringList{"Site", "Network / floor", "Subnet / CIDR", "Location", "Branch", "Area",
                                  "Subnet mask", "Gateway", "Device IP", "Device name", "MAC", "Vendor"}));
    QComboBox *subnet = picker("Subnet / CIDR");
    QStringList choices;
    for (int i = 0; i < subnet->count(); ++i)
        choices << subnet->itemText(i);
    QCOMPARE(choices, (QStringList{"Not mapped", "Venue", "Notes", "Column 3", "Address"}));
    QCOMPARE(picker("Site")->currentText(), QStringLiteral("Venue"));
    QCOMPARE(subnet->currentText(), QStringLiteral("Not mapped"));
    QCOMPARE(text("previewHeading"), QStringLiteral("Preview · 0 networks, 0 new"));
    QVERIFY(!child<QPushButton>("importButton")->isEnabled());

    // Picking a column re-runs the preview at once.
    subnet->setCurrentIndex(2);
    emit subnet->activated(2);
    QCOMPARE(m_view->session()->tables()[0].mapping.subnet, 1);
    QCOMPARE(previewRows(), QStringList{"Hall · Main network | 10.0.0.1 – 10.0.0.254 · 0 devices"});
    QComboBox *device = picker("Device IP");
    device->setCurrentIndex(4);
    emit device->activated(4);
    QCOMPARE(previewRows(), QStringList{"Hall · Main network | 10.0.0.1 – 10.0.0.254 · 1 devices"});
    QCOMPARE(child<QPushButton>("importButton")->text(), QStringLiteral("Import 1 networks"));
    // Several fields may share one column; "Not mapped" clears a field.
    emit picker("Location")->activated(1);
    QCOMPARE(m_view->session()->tables()[0].mapping.location, 0);
    emit subnet->activated(0);
    QCOMPARE(m_view->session()->tables()[0].mapping.subnet, -1);
    QCOMPARE(subnet->currentText(), QStringLiteral("Not mapped"));
}

void SpreadsheetImportViewTest::defaultSiteName()
{
    choose({write(QStringLiteral("Plan.csv"), "Site,Subnet\n,10.0.0.0/24\nDock,10.0.1.0/24\n")});
    // Networks sort by site, so "Dock" comes before the fallback "Plan".
    QCOMPARE(previewRows(), (QStringList{"Dock · Main network | 10.0.1.1 – 10.0.1.254 · 0 devices",
                                         "Plan · Main network | 10.0.0.1 – 10.0.0.254 · 0 devices"}));
    QLineEdit *field = child<QLineEdit>("fallbackSiteField");
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("Arena"));
    QCOMPARE(previewRows().first(), QStringLiteral("Arena · Main network | 10.0.0.1 – 10.0.0.254 · 0 devices"));
    field->clear();
    // Typing a single space into the cleared field leaves a blank fallback. The row without a site
    // is then dropped and counted in the skipped caption.
    QTest::keyClick(field, Qt::Key_Space); // a blank default site
    QCOMPARE(previewRows(), QStringList{"Dock · Main network | 10.0.1.1 – 10.0.1.254 · 0 devices"});
    QCOMPARE(text("skippedCaption"),
             QStringLiteral("1 rows skipped because their subnet is missing, invalid, or conflicts with another row."));
}

void SpreadsheetImportViewTest::skippedRowsCaption()
{
    choose({write(QStringLiteral("Plan.csv"), "Site,Subnet\nHall,10.0.0.0/24\n")});
    QVERIFY(!shown("skippedCaption"));
    choose({write(QStringLiteral("Bad.csv"), "Site,Subnet\nHall,10.0.0.0/24\nHall,nonsense\nHall,10.9.0.0/16\n")});
    QVERIFY(shown("skippedCaption"));
    QCOMPARE(text("skippedCaption"),
             QStringLiteral("2 rows skipped because their subnet is missing, invalid, or conflicts with another row."));
}

void SpreadsheetImportViewTest::returnDoesNotImport()
{
    choose({sevenNetworks()});
    // No button may be default or auto-default. Otherwise Return in the line edit would press one
    // of them, such as the import button.
    for (QPushButton *b : m_view->findChildren<QPushButton *>()) {
        QVERIFY2(!b->autoDefault() && !b->isDefault(), qPrintable(b->objectName()));
    }
    QLineEdit *field = child<QLineEdit>("fallbackSiteField");
    field->setFocus();
    QTest::keyClick(field, Qt::Key_Return);
    QVERIFY(m_store->sites().isEmpty());
    QVERIFY(m_view->isVisible());
}

void SpreadsheetImportViewTest::readingShowsProgress()
{
    // A reader that waits until released, so the sheet can be seen mid-read.
    QSemaphore release;
    // The injected runner blocks every program call until a semaphore permit is available, so the
    // test can release the reader step by step. If no permit arrives within 10 seconds, the call
    // returns an empty ToolResult instead of hanging.
    auto reader = std::make_shared<SpreadsheetReader>(
        [&release](const QString &program, const QStringList &arguments, const platform::RunOptions &options) {
            if (!release.tryAcquire(1, 10000))
                return platform::ToolResult();
            return platform::runProgram(program, arguments, options);
        });
    // Replaces the view that init built, so that the slowed reader is the one in use; cleanup
    // deletes this replacement.
    delete m_view;
    m_view = new SpreadsheetImportView(m_store.get(), {m_panel, reader});
    m_view->show();
    const QString workbook = write(QStringLiteral("Venue.xlsx"), fixtures::zipOf(fixtures::desktopWorkbookParts()).bytes());
    m_panel->choose({workbook, workbook});
    QTest::mouseClick(child<QPushButton>("chooseFilesButton"), Qt::LeftButton);
    // Checked straight after the click, before any permit is released, so the session must still
    // be reading and the choose button must be disabled.
    QVERIFY(m_view->session()->isReading());
    QVERIFY(!child<QPushButton>("chooseFilesButton")->isEnabled());
    QVERIFY(shown("readingLabel"));
    QCOMPARE(text("readingLabel"), QStringLiteral("Reading 1 of 2 files…"));
    QVERIFY(shown("emptyState"));
    release.release(6); // the first workbook's listing and five parts
    // The label moves to "2 of 2" only once all of the first workbook's calls have finished.
    QTRY_COMPARE(text("readingLabel"), QStringLiteral("Reading 2 of 2 files…"));
    release.release(6);
    QTRY_VERIFY(!m_view->session()->isReading());
    QVERIFY(!shown("readingLabel"));
    QVERIFY(child<QPushButton>("chooseFilesButton")->isEnabled());
    // Choosing the same two-sheet workbook twice reads it twice, so it gives four tables.
    QCOMPARE(tableLabels().size(), 4);
}

void SpreadsheetImportViewTest::outsideTextIsPlain()
{
    // The file name and the cell text contain markup-like text. Every QLabel except SymbolLabel
    // must use PlainText, and the list models must return the raw strings unchanged.
    const QString name = QStringLiteral("<b>Plan&amp;<br>.csv");
    choose({write(name, "Site,Subnet\n<i>Hall</i>,10.0.0.0/24\n"), write(QStringLiteral("<u>x.xls"), "x")});
    for (QLabel *label : m_view->findChildren<QLabel *>()) {
        if (!qobject_cast<SymbolLabel *>(label))
            QVERIFY2(label->textFormat() == Qt::PlainText, qPrintable(label->objectName()));
    }
    QCOMPARE(tableLabels(), QStringList{name});
    QCOMPARE(previewRows(), QStringList{"<i>Hall</i> · Main network | 10.0.0.1 – 10.0.0.254 · 0 devices"});
}

void SpreadsheetImportViewTest::closeAndPresent()
{
    // Close only hides the view that init built.
    QTest::mouseClick(child<QPushButton>("closeButton"), Qt::LeftButton);
    QVERIFY(!m_view->isVisible());

    QWidget presenter;
    presenter.show();
    // present() builds a new sheet that is parented and window-modal. QPointer tracks it, and
    // after Close QTRY_VERIFY waits for it to be deleted, because deletion may be deferred to the
    // event loop.
    QPointer<SpreadsheetImportView> sheet
        = SpreadsheetImportView::present(&presenter, m_store.get(), {m_panel, std::make_shared<SpreadsheetReader>()});
    QVERIFY(sheet->isVisible());
    QCOMPARE(sheet->windowModality(), Qt::WindowModal);
    QCOMPARE(sheet->parentWidget(), &presenter);
    // A fresh sheet every time: no tables, no messages.
    QVERIFY(sheet->session()->tables().isEmpty());
    sheet->findChild<QPushButton *>(QStringLiteral("closeButton"))->click();
    QTRY_VERIFY(sheet.isNull());
}

void SpreadsheetImportViewTest::screenshots()
{
    // Saves PNGs of the empty and the loaded sheet next to the test binary.
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
    QDir().mkpath(folder);
    QVERIFY(m_view->grab().save(folder + QStringLiteral("/spreadsheet-import-empty.png")));

    m_store->update(fixtures::profile(QStringLiteral("Grand Hotel"), QStringLiteral("Ballroom")));
    QByteArray csv = "Site,Network,Subnet,Gateway,Device IP,Hostname,MAC,Vendor\n";
    csv += "Grand Hotel,Ballroom,10.20.0.0/24,10.20.0.1,10.20.0.21,dsp-ballroom,00:1B:44:11:3A:B7,Acme Audio\n";
    csv += "Grand Hotel,Ballroom,10.20.0.0/24,,10.20.0.22,amp-1,,\n";
    csv += "Grand Hotel,Lobby,10.20.1.0/24,10.20.1.1,10.20.1.30,display-lobby,,\n";
    csv += "Grand Hotel,Lobby,10.30.1.0/24,,,,,\n";
    csv += "Conference Centre,Hall 1,192.0.2.0/25,192.0.2.1,192.0.2.40,,,\n";
    const QString workbook = write(QStringLiteral("Venue IP plan.xlsx"), fixtures::zipOf(fixtures::desktopWorkbookParts()).bytes());
    // The loaded state mixes a CSV with several networks and devices, the workbook fixture, and an
    // .xls file, so the error message appears in the picture as well.
    choose({write(QStringLiteral("Grand Hotel.csv"), csv), workbook, write(QStringLiteral("Old plan.xls"), "x")});
    // Handles pending events so that layout and painting settle before the grab.
    QApplication::processEvents();
    const QImage image = m_view->grab().toImage();
    QVERIFY(image.save(folder + QStringLiteral("/spreadsheet-import-loaded.png")));
    // The preview list drew its rows.
    QListView *preview = child<QListView>("previewList");
    // Maps row 0's rect from viewport coordinates into view coordinates, because the grabbed image
    // uses the view's coordinates.
    const QRect first = preview->visualRect(preview->model()->index(0, 0)).translated(preview->viewport()->mapTo(m_view, QPoint()));
    // The centre and bottom-left pixels of the row differ, which shows that the row was actually
    // painted and is not just flat background.
    QVERIFY(image.pixel(first.center()) != image.pixel(first.topLeft() + QPoint(0, first.height() - 1)));
}

int main(int argc, char **argv)
{
    // A full QApplication is needed because the tests show widgets, and the theme is applied
    // before any view is built.
    QApplication app(argc, argv);
    AppTheme::apply();
    SpreadsheetImportViewTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_spreadsheet_import_view.moc"
