/*
 * Drives the Ping & Trace page end to end. For each test, init builds a fresh NetworkMonitor,
 * PingService and PingToolView over fake network state, fake streaming tools and a fake clipboard.
 * A test finds widgets by object name, works them with QTest clicks and keys, and feeds scripted
 * output and exit codes through the most recently made fake tool. It then checks tile text, status
 * colors, reply rows and which buttons are visible. cleanup frees the three objects after every
 * test. Two tests check PingFormat and ReplyListModel directly, without the page.
 */
#include "FakeDesktop.h"
#include "FakeNetworkState.h"
#include "FakeStreamingTool.h"

#include "app/AppTheme.h"
#include "app/PageHeader.h"
#include "app/SegmentedControl.h"
#include "app/StatusCard.h"
#include "live-state/NetworkMonitor.h"
#include "tools/views/PingFormat.h"
#include "tools/views/PingToolView.h"
#include "tools/views/ReplyListModel.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QStackedWidget>
#include <QtTest>

// The Ping & Trace page over a service driven by fake tools.
class PingToolViewTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void freshPage();
    void buttonsNeedATarget_data();
    void buttonsNeedATarget();
    void returnReachesTheServiceUnguarded();
    void targetIsPassedAsTyped();
    void runningPage();
    void escapePressesStop();
    void allProbesLost();
    void allProbesAnswered();
    void newestFiftyRowsWithFullCounts();
    void traceLinesThenPingAgain();
    void copyTraceLines();
    void gatewayButton();
    void outsideTextIsPlain();
    void modeChoiceIsUsed();
    void numberFormats();
    void replyModel();

private:
    // Returns the label inside the StatusCard with this object name; qobject_cast yields null if
    // that card's content is some other widget type.
    QLabel *value(const char *tile) const
    {
        return qobject_cast<QLabel *>(m_view->findChild<StatusCard *>(QLatin1String(tile))->content());
    }
    // Status color of the named card, compared by tests against AppTheme colors such as muted,
    // blue, green or orange.
    QColor dot(const char *card) const { return m_view->findChild<StatusCard *>(QLatin1String(card))->statusColor(); }
    // Looks a widget up by object name and type.
    template<typename T> T *child(const char *name) const
    {
        T *found = m_view->findChild<T *>(QLatin1String(name));
        // Aborts the whole run with qFatal instead of returning null, so a renamed widget stops at
        // the lookup rather than crashing at a later dereference.
        if (!found)
            qFatal("no %s", name);
        return found;
    }
    // Joins each row's LabelRole and ValueRole with one space, giving strings such as "Reply 3 4.0
    // ms" or "Request 1 Timed out", in the model's row order.
    QStringList replyRows() const
    {
        QStringList rows;
        QAbstractItemModel *model = child<QListView>("repliesList")->model();
        for (int row = 0; row < model->rowCount(); ++row)
            rows << model->index(row, 0).data(ReplyListModel::LabelRole).toString() + QLatin1Char(' ')
                    + model->index(row, 0).data(ReplyListModel::ValueRole).toString();
        return rows;
    }
    // Page currently on top of the results stack, used to tell the empty message apart from the
    // trace list.
    QWidget *shownResults() const { return child<QStackedWidget>("resultsStack")->currentWidget(); }
    // Newest fake tool from the factory, which is the one behind the latest run.
    fakes::FakeStreamingTool *tool() const { return m_tools.last(); }
    void startPing(const QString &target)
    {
        // Sets the text directly rather than typing it, then clicks Start Ping as a user would.
        child<QLineEdit>("targetField")->setText(target);
        QTest::mouseClick(child<QPushButton>("startPingButton"), Qt::LeftButton);
    }

    // Fake network state read by the monitor through readers(); tests add interfaces to it and
    // then call refresh on the monitor.
    fakes::FakeNetworkState m_machine;
    // Fake tool factory handed to the service; made records every tool the service started.
    fakes::FakeStreamingTools m_tools;
    std::shared_ptr<fakes::FakeClipboard> m_clipboard;
    // The monitor, service and view are owned by the test and freed in cleanup.
    NetworkMonitor *m_monitor = nullptr;
    PingService *m_service = nullptr;
    PingToolView *m_view = nullptr;
};

void PingToolViewTest::init()
{
    // Each test starts from new fakes, so interfaces, made tools and clipboard text from an
    // earlier test do not carry over.
    m_machine = fakes::FakeNetworkState();
    m_tools = fakes::FakeStreamingTools();
    m_clipboard = std::make_shared<fakes::FakeClipboard>();
    m_monitor = new NetworkMonitor(m_machine.readers());
    m_service = new PingService(m_tools.factory());
    // The view is given the service, the monitor and the shared clipboard; copy tests read the
    // clipboard's text afterwards.
    m_view = new PingToolView(m_service, m_monitor, m_clipboard);
    m_view->resize(1000, 800);
    // Shown and waited on because isVisible is only true for widgets whose window is actually
    // shown.
    m_view->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_view));
}

void PingToolViewTest::cleanup()
{
    // The view goes first since it was handed the service and monitor; the service and monitor are
    // freed after it.
    delete m_view;
    delete m_service;
    delete m_monitor;
}

// Default state: no target, Continuous preselected, every tile muted, only Start Ping and Trace
// Route visible.
void PingToolViewTest::freshPage()
{
    const PageHeader *header = m_view->findChild<PageHeader *>();
    QCOMPARE(header->title(), QStringLiteral("Ping & Trace Route"));
    QCOMPARE(header->subtitle(), QStringLiteral("Check whether a device is reachable and measure response time."));
    QCOMPARE(child<QLineEdit>("targetField")->text(), QString());
    QCOMPARE(child<QLineEdit>("targetField")->placeholderText(), QStringLiteral("IP address or hostname"));
    auto *picker = child<SegmentedControl>("modePicker");
    QCOMPARE(picker->labels(), QStringList({"4 pings", "10 pings", "Continuous"}));
    // Index 2 is the third label, "Continuous", matching Mode::continuous on the view.
    QCOMPARE(picker->currentIndex(), 2);
    QVERIFY(picker->isEnabled());
    QCOMPARE(m_view->mode(), PingService::Mode::continuous);
    QCOMPARE(child<QLabel>("readOnlyCaption")->text(), QStringLiteral("Read-only · does not change network settings"));
    QCOMPARE(dot("targetCard"), AppTheme::muted());

    QCOMPARE(value("statusTile")->text(), QStringLiteral("Ready"));
    QCOMPARE(dot("statusTile"), AppTheme::muted());
    // The four measurement tiles show an em dash until a value exists.
    for (const char *tile : {"averageTile", "minimumTile", "maximumTile", "lossTile"}) {
        QCOMPARE(value(tile)->text(), QStringLiteral("—"));
        QCOMPARE(dot(tile), AppTheme::muted());
    }
    QStringList titles;
    for (const char *tile : {"statusTile", "averageTile", "minimumTile", "maximumTile", "lossTile"})
        titles << m_view->findChild<StatusCard *>(QLatin1String(tile))->title();
    QCOMPARE(titles, QStringList({"Status", "Average", "Minimum", "Maximum", "Packet loss"}));

    QVERIFY(!child<QWidget>("errorLine")->isVisible());
    auto *results = child<StatusCard>("resultsCard");
    QCOMPARE(results->title(), QStringLiteral("Replies"));
    QCOMPARE(results->icon(), QStringLiteral("list.bullet.rectangle"));
    QCOMPARE(results->statusColor(), AppTheme::muted());
    QCOMPARE(shownResults(), child<QLabel>("emptyMessage"));
    QCOMPARE(child<QLabel>("emptyMessage")->text(),
             QStringLiteral("Enter a device address and press Start Ping. Continuous keeps pinging until you press Stop."));
    QVERIFY(child<QPushButton>("startPingButton")->isVisible());
    QVERIFY(child<QPushButton>("traceRouteButton")->isVisible());
    QVERIFY(!child<QPushButton>("stopButton")->isVisible());
    QVERIFY(!child<QPushButton>("gatewayButton")->isVisible());
}

// Enabling only asks whether the text has something besides whitespace: "  \t " disables both
// buttons, while "  far.lab  " and "-f" enable them.
void PingToolViewTest::buttonsNeedATarget_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("empty") << "" << false;
    QTest::newRow("blank") << "  \t " << false;
    QTest::newRow("address") << "192.0.2.7" << true;
    QTest::newRow("spaces around") << "  far.lab  " << true;
    // Enabling does not judge the target; the service does.
    QTest::newRow("not a target") << "-f" << true;
}

void PingToolViewTest::buttonsNeedATarget()
{
    QFETCH(QString, target);
    QFETCH(bool, enabled);
    // keyClicks types one character at a time, so the field reacts to each keystroke just as it
    // would for a user.
    QTest::keyClicks(child<QLineEdit>("targetField"), target);
    QCOMPARE(child<QPushButton>("startPingButton")->isEnabled(), enabled);
    QCOMPARE(child<QPushButton>("traceRouteButton")->isEnabled(), enabled);
}

// Return skips the button enabling and goes straight to the service. Blank text is rejected there
// with an error line, and no tool is made.
void PingToolViewTest::returnReachesTheServiceUnguarded()
{
    auto *field = child<QLineEdit>("targetField");
    QTest::keyClicks(field, QStringLiteral("   "));
    QTest::keyClick(field, Qt::Key_Return);
    QVERIFY(child<QWidget>("errorLine")->isVisible());
    QCOMPARE(child<QLabel>("errorText")->text(), QStringLiteral("Enter a valid IP address or hostname."));
    QCOMPARE(m_tools.made.size(), 0);

    // A valid address clears the error line and starts one tool.
    field->setText(QStringLiteral("192.0.2.7"));
    QTest::keyClick(field, Qt::Key_Return);
    QVERIFY(m_service->isRunning());
    QVERIFY(!child<QWidget>("errorLine")->isVisible());
    // A second Return while it runs is refused; the run goes on.
    QTest::keyClick(field, Qt::Key_Return);
    QCOMPARE(child<QLabel>("errorText")->text(), QStringLiteral("Enter a valid IP address or hostname."));
    QVERIFY(m_service->isRunning());
    // made staying at 1 shows that the refused Return did not start a second tool.
    QCOMPARE(m_tools.made.size(), 1);
}

// The view keeps the target exactly as typed, spaces included, while the status text and the
// tool's last argument use the trimmed address.
void PingToolViewTest::targetIsPassedAsTyped()
{
    startPing(QStringLiteral("  192.0.2.7 "));
    QCOMPARE(m_view->target(), QStringLiteral("  192.0.2.7 "));
    QCOMPARE(value("statusTile")->text(), QStringLiteral("Pinging 192.0.2.7…"));
    QCOMPARE(tool()->arguments.last(), QStringLiteral("192.0.2.7"));
}

// While running, the mode picker is locked but the target field stays editable, and Stop takes the
// place of both start buttons.
void PingToolViewTest::runningPage()
{
    startPing(QStringLiteral("192.0.2.7"));
    QVERIFY(!child<SegmentedControl>("modePicker")->isEnabled());
    QVERIFY(child<QLineEdit>("targetField")->isEnabled());
    QVERIFY(!child<QPushButton>("startPingButton")->isVisible());
    QVERIFY(!child<QPushButton>("traceRouteButton")->isVisible());
    QVERIFY(child<QPushButton>("stopButton")->isVisible());
    QCOMPARE(child<QPushButton>("stopButton")->property("symbol").toString(), QStringLiteral("stop.fill"));
    QCOMPARE(dot("targetCard"), AppTheme::blue());
    QCOMPARE(dot("statusTile"), AppTheme::blue());
    QCOMPARE(shownResults(), child<QLabel>("emptyMessage"));
    QCOMPARE(child<QLabel>("emptyMessage")->text(), QStringLiteral("Waiting for replies…"));

    // Stop only asks; the page keeps showing the run until it has ended.
    QTest::mouseClick(child<QPushButton>("stopButton"), Qt::LeftButton);
    // The click interrupts the tool once, and Stop stays visible until the tool exits.
    QCOMPARE(tool()->interrupts, 1);
    QVERIFY(child<QPushButton>("stopButton")->isVisible());
    // The summary reports 0 received, and exit code 2 ends the run, so the page returns to its
    // idle buttons with "No reply".
    tool()->output("\n--- 192.0.2.7 ping statistics ---\n2 packets transmitted, 0 packets received, 100.0% packet loss\n");
    tool()->exit(2);
    QVERIFY(!child<QPushButton>("stopButton")->isVisible());
    QVERIFY(child<QPushButton>("startPingButton")->isVisible());
    QVERIFY(child<SegmentedControl>("modePicker")->isEnabled());
    QCOMPARE(value("statusTile")->text(), QStringLiteral("No reply"));
    QCOMPARE(dot("targetCard"), AppTheme::muted());
}

void PingToolViewTest::escapePressesStop()
{
    // The window is activated and waited on first so that the Escape key reaches a focused field
    // in an active window.
    m_view->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_view));
    startPing(QStringLiteral("192.0.2.7"));
    child<QLineEdit>("targetField")->setFocus();
    QTest::keyClick(child<QLineEdit>("targetField"), Qt::Key_Escape);
    // Escape counts as a Stop press: the running tool gets one interrupt.
    QCOMPARE(tool()->interrupts, 1);
}

void PingToolViewTest::allProbesLost()
{
    // setCurrentIndex alone only moves the selection; activated is emitted as well so the view
    // takes up "4 pings" as a user choice.
    child<SegmentedControl>("modePicker")->setCurrentIndex(0);
    emit child<SegmentedControl>("modePicker")->activated(0);
    startPing(QStringLiteral("203.0.113.20"));
    // Output has one Destination Host Unreachable line, two timeouts and a summary of 4 sent and 0
    // received.
    tool()->output("92 bytes from 192.0.2.1: Destination Host Unreachable\nRequest timeout for icmp_seq 0\n"
                   "Request timeout for icmp_seq 1\n\n--- 203.0.113.20 ping statistics ---\n"
                   "4 packets transmitted, 0 packets received, 100.0% packet loss\n");
    tool()->exit(2);
    for (const char *tile : {"averageTile", "minimumTile", "maximumTile"}) {
        QCOMPARE(value(tile)->text(), QStringLiteral("—"));
        QCOMPARE(dot(tile), AppTheme::muted());
    }
    QCOMPARE(value("lossTile")->text(), QStringLiteral("100.0%"));
    // Full loss makes the loss tile orange while the timing tiles stay em dash and muted.
    QCOMPARE(dot("lossTile"), AppTheme::orange());
    QCOMPARE(value("statusTile")->text(), QStringLiteral("No reply"));
    // The status dot is green even though every probe was lost; the loss is flagged on the loss
    // tile instead.
    QCOMPARE(dot("statusTile"), AppTheme::green());
    // Rows are newest first. The unreachable line shows as request 0 at the bottom, below the
    // timeouts for 0 and 1.
    QCOMPARE(replyRows(), QStringList({"Request 1 Timed out", "Request 0 Timed out", "Request 0 Unreachable"}));
    // Counts come from the summary line (4 sent, 0 received), not from the three parsed rows.
    QCOMPARE(child<QLabel>("repliesCounts")->text(), QStringLiteral("Sent 4 · Received 0 · Lost 4"));
    QCOMPARE(child<QLabel>("errorText")->text(), QStringLiteral("The target did not reply or could not be found."));
}

// The average updates after the first reply: 12.345 ms shows as "12.3 ms".
void PingToolViewTest::allProbesAnswered()
{
    startPing(QStringLiteral("198.51.100.10"));
    tool()->output("64 bytes from 198.51.100.10: icmp_seq=0 ttl=63 time=12.345 ms\n");
    QCOMPARE(value("averageTile")->text(), QStringLiteral("12.3 ms"));
    QCOMPARE(dot("averageTile"), AppTheme::green());
    tool()->output("64 bytes from 198.51.100.10: icmp_seq=1 ttl=63 time=0.04 ms\n"
                   "64 bytes from 198.51.100.10: icmp_seq=2 ttl=63 time=3 ms\n"
                   "64 bytes from 198.51.100.10: icmp_seq=3 ttl=63 time=4 ms\n"
                   "4 packets transmitted, 4 packets received, 0.0% packet loss\n");
    tool()->exit(0);
    // After four replies with times 12.345, 0.04, 3 and 4, the minimum of 0.04 rounds to "0.0 ms",
    // the maximum shows "12.3 ms", and zero loss shows as "0%" with no decimal.
    QCOMPARE(value("statusTile")->text(), QStringLiteral("Complete"));
    QCOMPARE(dot("statusTile"), AppTheme::green());
    QCOMPARE(value("minimumTile")->text(), QStringLiteral("0.0 ms"));
    QCOMPARE(value("maximumTile")->text(), QStringLiteral("12.3 ms"));
    QCOMPARE(value("lossTile")->text(), QStringLiteral("0%"));
    QCOMPARE(dot("lossTile"), AppTheme::green());
    // The top row is the newest reply, sequence 3 at 4 ms, shown as "4.0 ms".
    QCOMPARE(replyRows().first(), QStringLiteral("Reply 3 4.0 ms"));
    QCOMPARE(child<QLabel>("repliesCounts")->text(), QStringLiteral("Sent 4 · Received 4 · Lost 0"));
    QCOMPARE(child<QLabel>("newestFirst")->text(), QStringLiteral("Newest first"));
}

// The list keeps only the newest 50 of 120 replies, which are sequences 119 down to 70 (119 - 49),
// while the counts still cover all 120.
void PingToolViewTest::newestFiftyRowsWithFullCounts()
{
    startPing(QStringLiteral("192.0.2.7"));
    QByteArray output;
    for (int i = 0; i < 120; ++i)
        output += "64 bytes from 192.0.2.7: icmp_seq=" + QByteArray::number(i) + " ttl=64 time=1 ms\n";
    tool()->output(output);
    const QStringList rows = replyRows();
    QCOMPARE(rows.size(), 50);
    QCOMPARE(rows.first(), QStringLiteral("Reply 119 1.0 ms"));
    QCOMPARE(rows.last(), QStringLiteral("Reply 70 1.0 ms"));
    QCOMPARE(child<QLabel>("repliesCounts")->text(), QStringLiteral("Sent 120 · Received 120 · Lost 0"));
}

// During a trace the results card keeps its "Replies" title and waiting text. On exit it switches
// to "Trace route" with one row per hop line.
void PingToolViewTest::traceLinesThenPingAgain()
{
    child<QLineEdit>("targetField")->setText(QStringLiteral("198.51.100.10"));
    QTest::mouseClick(child<QPushButton>("traceRouteButton"), Qt::LeftButton);
    QCOMPARE(value("statusTile")->text(), QStringLiteral("Tracing route to 198.51.100.10…"));
    QCOMPARE(child<QLabel>("emptyMessage")->text(), QStringLiteral("Waiting for replies…"));
    QCOMPARE(child<StatusCard>("resultsCard")->title(), QStringLiteral("Replies"));
    tool()->output(" 1  192.0.2.1  0.1 ms  0.0 ms  0.0 ms\n 2  198.51.100.10  0.2 ms  0.1 ms  0.1 ms\n");
    tool()->exit(0);
    auto *results = child<StatusCard>("resultsCard");
    QCOMPARE(results->title(), QStringLiteral("Trace route"));
    QCOMPARE(results->icon(), QStringLiteral("point.topleft.down.curvedto.point.bottomright.up"));
    QCOMPARE(shownResults(), child<QListView>("traceList"));
    QCOMPARE(child<QListView>("traceList")->model()->rowCount(), 2);
    QCOMPARE(value("statusTile")->text(), QStringLiteral("Trace complete"));
    QCOMPARE(dot("statusTile"), AppTheme::green());

    // Starting a ping afterwards resets the card title and empties the trace model.
    startPing(QStringLiteral("198.51.100.10"));
    QCOMPARE(results->title(), QStringLiteral("Replies"));
    QCOMPARE(child<QListView>("traceList")->model()->rowCount(), 0);
}

// Three hop lines are traced, then rows 2 and 0 are selected in that order.
void PingToolViewTest::copyTraceLines()
{
    child<QLineEdit>("targetField")->setText(QStringLiteral("198.51.100.10"));
    QTest::mouseClick(child<QPushButton>("traceRouteButton"), Qt::LeftButton);
    tool()->output(" 1  192.0.2.1  0.1 ms\n 2  198.51.100.10  0.2 ms\n 3  203.0.113.9  0.3 ms\n");
    tool()->exit(0);
    auto *list = child<QListView>("traceList");
    list->selectionModel()->select(list->model()->index(2, 0), QItemSelectionModel::Select);
    list->selectionModel()->select(list->model()->index(0, 0), QItemSelectionModel::Select);
    list->setFocus();
    QTest::keySequence(list, QKeySequence::Copy);
    // The copy follows list order, not the order of selection. The leading space is trimmed, and
    // lines are joined by newlines with none after the last.
    QCOMPARE(m_clipboard->text, QStringLiteral("1  192.0.2.1  0.1 ms\n3  203.0.113.9  0.3 ms"));
}

// The gateway button is hidden until the monitor sees a primary interface with a gateway; its text
// then names the gateway address.
void PingToolViewTest::gatewayButton()
{
    auto *button = child<QPushButton>("gatewayButton");
    QVERIFY(!button->isVisible());
    m_machine.addInterface(QStringLiteral("en5"), QStringLiteral("192.0.2.10"));
    m_machine.setPrimary(QStringLiteral("en5"), QStringLiteral("192.0.2.1"));
    m_monitor->refresh();
    QVERIFY(button->isVisible());
    QCOMPARE(button->text(), QStringLiteral("Use Gateway · 192.0.2.1"));
    QVERIFY(child<QLabel>("readOnlyCaption")->isVisible());

    startPing(QStringLiteral("198.51.100.10"));
    // Clicking it during a run only fills the field: the first run keeps going and no second tool
    // is made.
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(child<QLineEdit>("targetField")->text(), QStringLiteral("192.0.2.1"));
    QVERIFY(m_service->isRunning());
    QCOMPARE(m_tools.made.size(), 1);
}

// Error text from the tool that contains markup is shown literally: both labels use PlainText and
// the trailing newline is dropped.
void PingToolViewTest::outsideTextIsPlain()
{
    startPing(QStringLiteral("192.0.2.7"));
    tool()->error("<b>ping</b>: <a href=x>bad</a>\n");
    tool()->exit(2);
    QCOMPARE(child<QLabel>("errorText")->textFormat(), Qt::PlainText);
    QCOMPARE(child<QLabel>("errorText")->text(), QStringLiteral("<b>ping</b>: <a href=x>bad</a>"));
    QCOMPARE(value("statusTile")->textFormat(), Qt::PlainText);
}

void PingToolViewTest::modeChoiceIsUsed()
{
    auto *picker = child<SegmentedControl>("modePicker");
    // Clicking the second segment button picks ten pings, which shows up as "-c", "10" in the tool
    // arguments ahead of the target.
    QTest::mouseClick(picker->findChildren<QPushButton *>().at(1), Qt::LeftButton);
    QCOMPARE(m_view->mode(), PingService::Mode::ten);
    startPing(QStringLiteral("192.0.2.7"));
    QCOMPARE(tool()->arguments, QStringList({"-n", "-i", "0.5", "-W", "1000", "-c", "10", "192.0.2.7"}));
}

void PingToolViewTest::numberFormats()
{
    // Formatting follows the passed locale. German uses a decimal comma for latency and a 24-hour
    // clock for timeOfDay.
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QLocale german(QLocale::German, QLocale::Germany);
    QCOMPARE(PingFormat::latency(12.345, english), QStringLiteral("12.3 ms"));
    QCOMPARE(PingFormat::latency(0.04, english), QStringLiteral("0.0 ms"));
    QCOMPARE(PingFormat::latency(12.345, german), QStringLiteral("12,3 ms"));
    // A missing value shows as an em dash for both latency and loss.
    QCOMPARE(PingFormat::latency(std::nullopt, english), QStringLiteral("—"));
    // Zero loss prints as "0%" while any other loss keeps one decimal, so 100/3 gives "33.3%".
    QCOMPARE(PingFormat::loss(0.0, english), QStringLiteral("0%"));
    QCOMPARE(PingFormat::loss(25.0, english), QStringLiteral("25.0%"));
    QCOMPARE(PingFormat::loss(100.0, english), QStringLiteral("100.0%"));
    QCOMPARE(PingFormat::loss(100.0 / 3, english), QStringLiteral("33.3%"));
    QCOMPARE(PingFormat::loss(std::nullopt, english), QStringLiteral("—"));
    const QDateTime afternoon(QDate(2026, 3, 4), QTime(15, 4, 5));
    QCOMPARE(PingFormat::timeOfDay(afternoon, english), QStringLiteral("3:04:05 PM"));
    QCOMPARE(PingFormat::timeOfDay(afternoon, german), QStringLiteral("15:04:05"));
}

// QAbstractItemModelTester checks the model's signals and indexes through every setSamples call
// below, including shrinking to 3 rows and to none.
void PingToolViewTest::replyModel()
{
    ReplyListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QList<PingSample> samples;
    for (int i = 0; i < 60; ++i) {
        PingSample sample;
        sample.sequence = i;
        // Every third sample (i % 3 == 0) has no latency and a timeout line, so sample 57 is a
        // lost probe.
        if (i % 3)
            sample.latencyMilliseconds = i;
        sample.line = i % 3 ? QStringLiteral("64 bytes") : QStringLiteral("Request timeout for icmp_seq %1").arg(i);
        // Seconds run from 0 to 59, so every sample gets a valid time.
        sample.time = QDateTime(QDate(2026, 3, 4), QTime(10, 0, i));
        samples << sample;
    }
    model.setSamples(samples);
    // Of 60 samples only the newest 50 are kept. Row 0 is sample 59 with the same id, and row 2 is
    // sample 57, which is labelled "Request", valued "Timed out" and not answered.
    QCOMPARE(model.rowCount(), 50);
    QCOMPARE(model.index(0, 0).data(ReplyListModel::IdRole).toUuid(), samples.last().id);
    QCOMPARE(model.index(0, 0).data(ReplyListModel::LabelRole).toString(), QStringLiteral("Reply 59"));
    QCOMPARE(model.index(2, 0).data(ReplyListModel::LabelRole).toString(), QStringLiteral("Request 57"));
    QCOMPARE(model.index(2, 0).data(ReplyListModel::ValueRole).toString(), QStringLiteral("Timed out"));
    QVERIFY(!model.index(2, 0).data(ReplyListModel::AnsweredRole).toBool());
    model.setSamples(samples.mid(0, 3));
    QCOMPARE(model.rowCount(), 3);
    model.setSamples({});
    QCOMPARE(model.rowCount(), 0);
}

int main(int argc, char **argv)
{
    // Widgets need a QApplication. The theme is applied so that AppTheme colors are set before any
    // test compares them.
    QApplication app(argc, argv);
    AppTheme::apply();
    // A fixed English US default locale keeps the page's formatted numbers and times the same as
    // the English strings the tests expect, whatever the machine's locale.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    PingToolViewTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_ping_tool_view.moc"
