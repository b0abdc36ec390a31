// The device table's rows and search, the copied texts, and the list of
// likely free addresses, as item models.

#include "app/AppTheme.h"
#include "discovery/views/AvailableAddressesModel.h"
#include "discovery/views/DeviceDetails.h"
#include "discovery/views/DeviceResultsModel.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QSignalSpy>
#include <QTest>

using Model = DeviceResultsModel;
using Devices = QList<ScannedDevice>;

namespace {

// Only the address is required; every optional left unset marks a value that is not known yet.
ScannedDevice device(const QString &address, const QList<quint16> &ports = {}, std::optional<QString> hostname = {},
                     std::optional<QString> mac = {}, std::optional<QString> manufacturer = {})
{
    ScannedDevice d;
    d.address = address;
    d.openPorts = ports;
    d.hostname = std::move(hostname);
    d.macAddress = std::move(mac);
    d.manufacturer = std::move(manufacturer);
    return d;
}

QString cell(const QAbstractItemModel &model, int row, int column, int role = Qt::DisplayRole)
{
    return model.data(model.index(row, column), role).toString();
}

// Lists the address column of every row in order, for any model, including the filtered search
// model.
QStringList addresses(const QAbstractItemModel &model)
{
    QStringList list;
    for (int row = 0; row < model.rowCount(); ++row)
        list << cell(model, row, Model::addressColumn);
    return list;
}

// Three devices as a scan publishes them, before identification.
Devices probed()
{
    // Ports only, with no name, MAC or vendor, as a scan publishes them before identification.
    return {device("192.0.2.20", {22, 80, 8443}), device("192.0.2.30"), device("192.0.2.60", {443})};
}

Devices identified()
{
    return {device("192.0.2.20", {22, 80, 8443}, "cam-20.local", "00:22:72:00:00:20", "American Micro-Fuel Device Corp."),
            device("192.0.2.30", {}, "printer-30.lab.example", "20:85:93:B0:00:30", "IOG Products LLC"),
            device("192.0.2.50", {}, {}, "02:00:00:00:00:50", "Private / randomised MAC"),
            device("192.0.2.60", {443}, {}, "8C:1F:64:46:00:60", "Solace Systems Inc.")};
}

} // namespace

class DiscoverResultsTest : public QObject {
    Q_OBJECT
private slots:
    void rowsFollowTheScan();
    void identificationUpdatesInPlace();
    void newScanAndClearRemoveRows();
    void unrelatedListStartsOver();
    void placeholders_data();
    void placeholders();
    void statusAndButtons_data();
    void statusAndButtons();
    void copiedMark();
    void outsideTextIsPlain();
    void search_data();
    void search();
    void searchFollowsTheRows();
    void copyText_data();
    void copyText();
    void availableAddresses();
};

void DiscoverResultsTest::rowsFollowTheScan()
{
    Model model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    // Devices arrive in any order; each goes in at the row the scanner gives.
    model.insertDevice(0, probed()[1]);
    model.insertDevice(0, probed()[0]);
    model.insertDevice(2, probed()[2]);
    QCOMPARE(inserted.count(), 3);
    // The second argument of rowsInserted is the first inserted row, so this is the second
    // insertion's start row.
    QCOMPARE(inserted.at(1).at(1).toInt(), 0);
    QCOMPARE(reset.count(), 0);
    QCOMPARE(addresses(model), (QStringList{"192.0.2.20", "192.0.2.30", "192.0.2.60"}));
    // Eight columns in all; the dot column's header is empty.
    QCOMPARE(model.columnCount(), 8);
    QCOMPARE(model.headerData(Model::addressColumn, Qt::Horizontal).toString(), QStringLiteral("IP address"));
    QCOMPARE(model.headerData(Model::nameColumn, Qt::Horizontal).toString(), QStringLiteral("Device name"));
    QCOMPARE(model.headerData(Model::vendorColumn, Qt::Horizontal).toString(), QStringLiteral("Vendor"));
    QCOMPARE(model.headerData(Model::macColumn, Qt::Horizontal).toString(), QStringLiteral("MAC address"));
    QCOMPARE(model.headerData(Model::statusColumn, Qt::Horizontal).toString(), QStringLiteral("Status"));
    QCOMPARE(model.headerData(Model::dotColumn, Qt::Horizontal).toString(), QString());
}

void DiscoverResultsTest::identificationUpdatesInPlace()
{
    Model model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Identifying is on before the first list arrives, as it is during a scan.
    model.setIdentifying(true);
    model.setDevices(probed());
    // A persistent index shows the printer row survives the update in place rather than through a
    // reset.
    const QPersistentModelIndex printer = model.index(1, Model::nameColumn);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

    // Names, MACs and vendors fill the rows that are there; the device only
    // the neighbour table knew is inserted between them.
    model.setDevices(identified());
    QCOMPARE(reset.count(), 0);
    QCOMPARE(removed.count(), 0);
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(inserted.at(0).at(1).toInt(), 2);
    // One announcement per run of changed rows: 0-1, then 3 after the insertion.
    QCOMPARE(changed.count(), 2);
    QCOMPARE(changed.at(0).at(0).toModelIndex().row(), 0);
    QCOMPARE(changed.at(0).at(1).toModelIndex().row(), 1);
    QCOMPARE(changed.at(1).at(0).toModelIndex().row(), 3);
    QVERIFY(printer.isValid());
    QCOMPARE(printer.row(), 1);
    QCOMPARE(printer.data().toString(), QStringLiteral("printer-30.lab.example"));
    QCOMPARE(model.devices(), identified());

    // The same list again changes nothing.
    changed.clear();
    model.setDevices(identified());
    QCOMPARE(changed.count(), 0);
}

void DiscoverResultsTest::newScanAndClearRemoveRows()
{
    Model model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setDevices(identified());
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    // A device gone from the middle.
    Devices fewer = identified();
    fewer.removeAt(1);
    model.setDevices(fewer);
    QCOMPARE(removed.count(), 1);
    QCOMPARE(addresses(model), (QStringList{"192.0.2.20", "192.0.2.50", "192.0.2.60"}));
    // An empty list removes every row.
    model.setDevices({});
    QCOMPARE(model.rowCount(), 0);
}

void DiscoverResultsTest::unrelatedListStartsOver()
{
    Model model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setDevices(identified());
    Devices swapped = identified();
    std::swap(swapped[0], swapped[3]);
    model.setDevices(swapped);
    QCOMPARE(model.devices(), swapped);
    QCOMPARE(cell(model, 0, Model::addressColumn), QStringLiteral("192.0.2.60"));
}

void DiscoverResultsTest::placeholders_data()
{
    QTest::addColumn<bool>("identifying");
    QTest::addColumn<QStringList>("texts");
    // Name, vendor and MAC texts for a device with nothing known, while identifying and after.
    QTest::newRow("identifying") << true << QStringList{"Identifying…", "Identifying…", "…"};
    QTest::newRow("done") << false << QStringList{"Unknown device", "Unknown vendor", "Unavailable"};
}

void DiscoverResultsTest::placeholders()
{
    QFETCH(bool, identifying);
    QFETCH(QStringList, texts);
    Model model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Row 0 knows nothing and row 1 is fully identified, so both kinds of cell are checked against
    // each other.
    model.setDevices({device("192.0.2.30"), identified()[0]});
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    model.setIdentifying(identifying);
    // Turning identifying on changes row 0's placeholders and emits one dataChanged; setting it
    // off here emits none.
    QCOMPARE(changed.count(), identifying ? 1 : 0);
    QCOMPARE(cell(model, 0, Model::nameColumn), texts[0]);
    QCOMPARE(cell(model, 0, Model::vendorColumn), texts[1]);
    QCOMPARE(cell(model, 0, Model::macColumn), texts[2]);
    // Tooltips never show the identifying placeholder.
    QCOMPARE(cell(model, 0, Model::nameColumn, Model::PlainToolTipRole), QStringLiteral("Unknown device"));
    QCOMPARE(cell(model, 0, Model::vendorColumn, Model::PlainToolTipRole), QStringLiteral("Unknown vendor"));
    // Absent vendor and MAC are muted; known ones are not.
    QCOMPARE(model.data(model.index(0, Model::vendorColumn), Qt::ForegroundRole).value<QColor>(), AppTheme::muted());
    QCOMPARE(model.data(model.index(0, Model::macColumn), Qt::ForegroundRole).value<QColor>(), AppTheme::muted());
    QVERIFY(model.data(model.index(1, Model::vendorColumn), Qt::ForegroundRole).value<QColor>() != AppTheme::muted());
    QVERIFY(!model.data(model.index(0, Model::vendorColumn), Model::KnownRole).toBool());
    QCOMPARE(cell(model, 1, Model::nameColumn), QStringLiteral("cam-20.local"));
    QCOMPARE(cell(model, 1, Model::vendorColumn), QStringLiteral("American Micro-Fuel Device Corp."));
    QCOMPARE(cell(model, 1, Model::macColumn), QStringLiteral("00:22:72:00:00:20"));
}

void DiscoverResultsTest::statusAndButtons_data()
{
    QTest::addColumn<QList<quint16>>("ports");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("web");
    QTest::newRow("none") << QList<quint16>{} << "Responded" << "";
    // With both 80 and 443 open, the web link is https with no port. 8080 alone gives http on
    // 8080, 8443 gives https on 8443, and 22 alone gives no link.
    QTest::newRow("80 and 443") << QList<quint16>{80, 443} << "Ports 80, 443" << "https://192.0.2.7";
    QTest::newRow("8080 only") << QList<quint16>{8080} << "Ports 8080" << "http://192.0.2.7:8080";
    QTest::newRow("22 only") << QList<quint16>{22} << "Ports 22" << "";
    QTest::newRow("8443") << QList<quint16>{22, 8443} << "Ports 22, 8443" << "https://192.0.2.7:8443";
}

void DiscoverResultsTest::statusAndButtons()
{
    QFETCH(QList<quint16>, ports);
    QFETCH(QString, status);
    QFETCH(QString, web);
    Model model;
    model.setDevices({device("192.0.2.7", ports)});
    QCOMPARE(cell(model, 0, Model::statusColumn), status);
    // The status column is right-aligned; the mask drops any vertical alignment flags.
    QCOMPARE(model.data(model.index(0, Model::statusColumn), Qt::TextAlignmentRole).toInt() & Qt::AlignHorizontal_Mask,
             int(Qt::AlignRight));
    // Without a web page the web cell is empty, and the copy button keeps
    // its own column.
    QCOMPARE(cell(model, 0, Model::webColumn, Model::SymbolRole), web.isEmpty() ? QString() : QStringLiteral("safari"));
    QCOMPARE(model.data(model.index(0, Model::webColumn), Model::UrlRole).toUrl(), QUrl(web));
    QCOMPARE(cell(model, 0, Model::webColumn, Model::PlainToolTipRole),
             web.isEmpty() ? QString() : QStringLiteral("Open Web UI · ") + web);
    QCOMPARE(cell(model, 0, Model::copyColumn, Model::SymbolRole), QStringLiteral("doc.on.doc"));
    QCOMPARE(cell(model, 0, Model::copyColumn, Model::PlainToolTipRole), QStringLiteral("Copy all details for 192.0.2.7"));
    QCOMPARE(cell(model, 0, Model::copyColumn, Qt::AccessibleTextRole), QStringLiteral("Copy Device Details"));
}

void DiscoverResultsTest::copiedMark()
{
    Model model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setDevices(identified());
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // Marking a row as copied changes only that row's copy cell: a checkmark drawn in green.
    model.setCopiedAddress(QStringLiteral("192.0.2.30"));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(cell(model, 1, Model::copyColumn, Model::SymbolRole), QStringLiteral("checkmark"));
    QCOMPARE(model.data(model.index(1, Model::copyColumn), Qt::ForegroundRole).value<QColor>(), AppTheme::green());
    model.setCopiedAddress(QStringLiteral("192.0.2.60"));
    // Moving the mark emits two more changes, one clearing the old row and one marking the new
    // one.
    QCOMPARE(changed.count(), 3); // the old row and the new one
    QCOMPARE(cell(model, 1, Model::copyColumn, Model::SymbolRole), QStringLiteral("doc.on.doc"));
    QCOMPARE(cell(model, 3, Model::copyColumn, Model::SymbolRole), QStringLiteral("checkmark"));
    // nullopt clears the mark from every row.
    model.setCopiedAddress(std::nullopt);
    QCOMPARE(cell(model, 3, Model::copyColumn, Model::SymbolRole), QStringLiteral("doc.on.doc"));
}

void DiscoverResultsTest::outsideTextIsPlain()
{
    Model model;
    model.setDevices({device("192.0.2.9", {}, "<b>cam</b>\nline two\r\n", "00:00:00:00:00:09", "A & B <i>Corp</i>")});
    // Line breaks in outside text become spaces: "\n" gives one space and "\r\n" gives two. Markup
    // stays as literal text.
    QCOMPARE(cell(model, 0, Model::nameColumn), QStringLiteral("<b>cam</b> line two  "));
    QCOMPARE(cell(model, 0, Model::vendorColumn), QStringLiteral("A & B <i>Corp</i>"));
    // Tooltips are escaped, so the markup shows as typed.
    const QString tip = cell(model, 0, Model::vendorColumn, Qt::ToolTipRole);
    // The tooltip is rich text, so &, < and > are escaped and the markup shows as typed.
    QVERIFY2(tip.contains(QStringLiteral("A &amp; B &lt;i&gt;Corp&lt;/i&gt;")), qPrintable(tip));
    QVERIFY(!tip.contains(QStringLiteral("<i>")));
}

void DiscoverResultsTest::search_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("found");
    const QStringList all{"192.0.2.20", "192.0.2.30", "192.0.2.50", "192.0.2.60", "192.0.2.70", "192.0.2.80"};
    QTest::newRow("empty") << "" << all;
    QTest::newRow("only spaces") << "   \t" << all;
    QTest::newRow("address piece") << "2.3" << QStringList{"192.0.2.30"};
    QTest::newRow("address prefix") << "192.0.2." << all;
    QTest::newRow("vendor, other case, spaces around") << "  iog products " << QStringList{"192.0.2.30"};
    QTest::newRow("MAC, lower case, spaces around") << " aa:bb " << QStringList{"192.0.2.70"};
    // The whole trimmed query is matched as one substring, so the same words in another order find
    // nothing.
    QTest::newRow("one substring, not words") << "products llc" << QStringList{"192.0.2.30"};
    QTest::newRow("words in another order") << "llc products" << QStringList{};
    // Name and query are compared in composed form. "cafe" then misses the name with an accent on
    // its e, while a decomposed query still matches it.
    QTest::newRow("no accent folding") << "cafe" << QStringList{"192.0.2.70"};
    QTest::newRow("accented query") << "café" << QStringList{"192.0.2.80"};
    QTest::newRow("decomposed query") << QString::fromUtf8("cafe\xcc\x81") << QStringList{"192.0.2.80"};
    QTest::newRow("start of accented name") << "caf" << QStringList{"192.0.2.70", "192.0.2.80"};
    // Placeholder and status texts are not searched, only the device's own values.
    QTest::newRow("placeholder words") << "unknown" << QStringList{};
    QTest::newRow("status words") << "ports" << QStringList{};
    QTest::newRow("nothing") << "xyz" << QStringList{};
}

void DiscoverResultsTest::search()
{
    QFETCH(QString, text);
    QFETCH(QStringList, found);
    Model model;
    Devices devices = identified();
    devices << device("192.0.2.70", {80}, "Cafe-bar", "AA:BB:CC:00:11:22")
            // The name's accent is a separate combining mark.
            << device("192.0.2.80", {80}, QString::fromUtf8("cafe\xcc\x81-lobby"));
    model.setDevices(devices);
    DeviceSearchModel search(&model);
    QAbstractItemModelTester tester(&search, QAbstractItemModelTester::FailureReportingMode::QtTest);
    search.setSearchText(text);
    QCOMPARE(addresses(search), found);
    // searchText returns the text exactly as set, untrimmed.
    QCOMPARE(search.searchText(), text);
}

void DiscoverResultsTest::searchFollowsTheRows()
{
    Model model;
    DeviceSearchModel search(&model);
    QAbstractItemModelTester tester(&search, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // The search text is set before any row exists, and the probed rows have no names, so nothing
    // matches yet.
    search.setSearchText(QStringLiteral("printer"));
    model.setIdentifying(true);
    for (int row = 0; row < probed().size(); ++row)
        model.insertDevice(row, probed()[row]);
    QCOMPARE(search.rowCount(), 0);
    // The name arrives with identification: the row appears.
    model.setDevices(identified());
    QCOMPARE(addresses(search), QStringList{"192.0.2.30"});
    search.setSearchText(QString());
    QCOMPARE(search.rowCount(), 4);
}

void DiscoverResultsTest::copyText_data()
{
    QTest::addColumn<ScannedDevice>("device");
    QTest::addColumn<QString>("text");
    // With nothing known, the copied text uses "Unknown", "Unavailable" and "None detected" rather
    // than the table's placeholders.
    QTest::newRow("nothing known") << device("192.0.2.30")
                                   << "IP address: 192.0.2.30\nDevice name: Unknown\nVendor: Unknown\n"
                                      "MAC address: Unavailable\nOpen ports: None detected";
    QTest::newRow("everything") << identified()[0]
                                << "IP address: 192.0.2.20\nDevice name: cam-20.local\n"
                                   "Vendor: American Micro-Fuel Device Corp.\nMAC address: 00:22:72:00:00:20\n"
                                   "Open ports: 22, 80, 8443";
}

void DiscoverResultsTest::copyText()
{
    QFETCH(ScannedDevice, device);
    QFETCH(QString, text);
    QCOMPARE(DeviceDetails::copyText(device), text);
    // The copied text always has exactly five lines.
    QCOMPARE(DeviceDetails::copyText(device).split('\n').size(), 5);
}

void DiscoverResultsTest::availableAddresses()
{
    AvailableAddressesModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QStringList free;
    for (int i = 1; i <= 254; ++i) {
        // Multiples of 5 up to 100 are taken, 20 addresses, which leaves 254 - 20 = 234 free.
        if (i % 5 != 0 || i > 100) // 20 devices answered
            free << QStringLiteral("192.0.2.%1").arg(i);
    }
    model.setAddresses(free);
    // The whole list arrives in a single rowsInserted.
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(model.rowCount(), 234);
    QCOMPARE(model.data(model.index(0, 0)).toString(), QStringLiteral("192.0.2.1"));
    QCOMPARE(model.data(model.index(233, 0)).toString(), QStringLiteral("192.0.2.254"));
    // One address per line, with no trailing newline; an empty list gives an empty string.
    QCOMPARE(DeviceDetails::addressListText(free).split('\n').size(), 234);
    QVERIFY(!DeviceDetails::addressListText(free).endsWith('\n'));
    // Dropping the first address leaves 233 rows.
    model.setAddresses(free.mid(1));
    QCOMPARE(model.rowCount(), 233);
    model.setAddresses({});
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(DeviceDetails::addressListText({}), QString());
}

QTEST_MAIN(DiscoverResultsTest)
#include "tst_discover_results.moc"
