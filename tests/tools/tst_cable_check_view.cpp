// The Cable & Link workspace over a link check and a monitor built from fakes.

#include "FakeAppEnvironment.h"
#include "MemoryUserDefaults.h"

#include "app/AppTheme.h"
#include "app-root/ContentView.h"
#include "app/StatusCard.h"
#include "app/SymbolLabel.h"
#include "app/Symbols.h"
#include "live-state/NetworkMonitor.h"
#include "tools/CableCheckService.h"
#include "tools/views/CableCheckView.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

// A fixed clock for the link check, so the time shown on the page is known in advance; healthyLink
// looks for its minutes and seconds.
const QDateTime fixedNow = QDateTime(QDate(2026, 5, 4), QTime(9, 30, 15));
// Media line of a one-gigabit, full-duplex link. The page shows it as 1 Gbps and Full duplex, and
// repeats it whole after "Reported media: ".
const QString gigabit = QStringLiteral("autoselect (1000baseT <full-duplex>)");

// A machine, its monitor and link check, and the page over them.
struct Rig {
    // The fake machine: its hardware-port listing, addresses, link reports and error counters,
    // plus the record of each tool it was asked to run.
    fakes::FakeNetworkState machine;
    // Shared with the view, which stores the chosen interface under CableCheckView::interfaceKey.
    // Tests preset it, read it back, or make its writes fail.
    std::shared_ptr<fakes::MemoryUserDefaults> defaults = std::make_shared<fakes::MemoryUserDefaults>();
    // Monitor, service and view are built only in start(), so a test can shape the machine and
    // defaults first. They are declared in this order and destroyed in reverse, so the view goes
    // before the service and monitor it was given raw pointers to.
    std::unique_ptr<NetworkMonitor> monitor;
    std::unique_ptr<CableCheckService> service;
    std::unique_ptr<CableCheckView> view;

    // The port listing names en0 as Wi-Fi, and en5 and en7 as Ethernet-type ports. The tests
    // expect en5 and en7 to be offered and en0 never.
    Rig()
    {
        machine.setHardwarePorts("Hardware Port: Wi-Fi\nDevice: en0\n\nHardware Port: Ethernet\nDevice: en5\n\n"
                                 "Hardware Port: USB 10/100/1000 LAN\nDevice: en7\n");
    }
    void start(bool show = true)
    {
        // The monitor reads the machine through its readers. The service gets the tool runner,
        // link reports and counters, plus the fixed clock.
        monitor = std::make_unique<NetworkMonitor>(machine.readers());
        service = std::make_unique<CableCheckService>(machine.tools, machine.links, machine.counters,
                                                      [] { return fixedNow; });
        view = std::make_unique<CableCheckView>(service.get(), monitor.get(), defaults);
        view->resize(900, 700);
        // With show false the view exists but stays hidden. This lets a test see what happens, or
        // does not happen, before the page first appears.
        if (show) {
            view->show();
            // Waiting for the window to be exposed lets the work done on showing, such as the
            // first check, finish before the test goes on.
            QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        }
    }
    // One wired interface, en5, whose link the tool reports so.
    void startWithEn5(const QString &media = gigabit, const QString &status = QStringLiteral("active"),
                      bool show = true)
    {
        // The address and link must be in place before start(), because the monitor and view read
        // them as they are built and shown.
        machine.addInterface("en5", "192.0.2.24");
        machine.setLink("en5", media, status);
        start(show);
    }
    // Counts the link checks of one interface. Each check appears as an ifconfig call whose only
    // argument is that name, and each matching call adds the bool 1.
    int checks(const QString &name) const
    {
        int n = 0;
        for (const auto &call : machine.tools->calls())
            n += call.program == QLatin1String("/sbin/ifconfig") && call.arguments == QStringList{name};
        return n;
    }
    // The remembered interface as text, read straight from the defaults the view writes to.
    QString stored() const { return defaults->value(CableCheckView::interfaceKey).toString(); }

    template <typename T>
    T *find(const char *name) const
    {
        // Widgets are found by object name, so these names are part of what the tests fix about
        // the page.
        return view->findChild<T *>(QLatin1String(name));
    }
    QComboBox *picker() const { return find<QComboBox>("interfacePicker"); }
    QStringList pickerTexts() const
    {
        QStringList texts;
        for (int i = 0; i < picker()->count(); ++i)
            texts << picker()->itemText(i);
        return texts;
    }
    // isVisibleTo is judged against the view, so this says whether the widget would be visible
    // even while the view itself is hidden.
    bool shown(const char *name) const { return find<QWidget>(name)->isVisibleTo(view.get()); }
    QString text(const char *name) const { return find<QLabel>(name)->text(); }
    StatusCard *card(const char *name) const { return find<StatusCard>(name); }
    QString tileValue(const char *name) const { return card(name)->findChild<QLabel *>("tileValue")->text(); }
    // Texts of the warning labels that are visible, in the view's child order. Hidden labels are
    // skipped, so the list holds only what the user would see.
    QStringList warnings() const
    {
        QStringList list;
        for (QLabel *label : view->findChildren<QLabel *>("warningText")) {
            if (label->isVisibleTo(view.get()))
                list << label->text();
        }
        return list;
    }
};

} // namespace

class CableCheckViewTest : public QObject {
    Q_OBJECT
private slots:
    void noEthernetAndNothingRemembered();
    void firstDisplayChoosesTheFirstEthernetInterface();
    void rememberedInterfaceThatIsGone_data();
    void rememberedInterfaceThatIsGone();
    void wiFiIsNeverOffered();
    void storedValueOfAnotherTypeIsNoChoice();
    void pickerChoiceIsStoredAndChecked();
    void interfaceListChangeChecksAgain();
    void healthyLink();
    void noLink();
    void slowHalfDuplexLinkWithErrors();
    void collisionsAloneKeepTheErrorsTileGreen();
    void resetErrorCount();
    void timerRunsOnlyWhileThePageIsShown();
    void leavingThePageKeepsTheBaselines();
};

// With only a Wi-Fi interface there is nothing to pick. The picker and results stay hidden and no
// check runs, so the service has neither a result nor an error, and nothing is written to the
// defaults.
void CableCheckViewTest::noEthernetAndNothingRemembered()
{
    Rig rig;
    rig.machine.addInterface("en0", "198.51.100.7"); // Wi-Fi only
    rig.start();
    QVERIFY(rig.shown("noAdapterText"));
    QCOMPARE(rig.text("noAdapterText"),
             QStringLiteral("Connect a USB-C or built-in Ethernet adapter with an active IPv4 connection."));
    QCOMPARE(rig.find<QLabel>("noAdapterText")->property("tone").toString(), QStringLiteral("orange"));
    QCOMPARE(rig.card("connectionCard")->statusColor(), AppTheme::muted());
    QCOMPARE(rig.card("connectionCard")->title(), QStringLiteral("Ethernet connection"));
    QVERIFY(!rig.picker()->isVisibleTo(rig.view.get()));
    QVERIFY(!rig.shown("resultSection"));
    QVERIFY(!rig.shown("errorLine"));
    QVERIFY(!rig.service->result() && !rig.service->errorMessage());
    QVERIFY(!rig.defaults->contains(CableCheckView::interfaceKey));
    QVERIFY(rig.shown("infoNote"));
}

// Two Ethernet interfaces and no remembered choice: on first display the page takes en5, the first
// of them, and remembers it.
void CableCheckViewTest::firstDisplayChoosesTheFirstEthernetInterface()
{
    Rig rig;
    rig.machine.addInterface("en5", "192.0.2.24");
    rig.machine.addInterface("en7", "203.0.113.9");
    rig.machine.setLink("en5", gigabit, "active");
    rig.start(false);
    // start(false) leaves the page hidden, so no check has run yet.
    QCOMPARE(rig.checks("en5"), 0); // nothing before the page is on screen
    rig.view->show();
    QVERIFY(QTest::qWaitForWindowExposed(rig.view.get()));

    QCOMPARE(rig.view->selectedInterfaceName(), QStringLiteral("en5"));
    QCOMPARE(rig.stored(), QStringLiteral("en5"));
    // The check on display, and the one the changed choice brings.
    QCOMPARE(rig.checks("en5"), 2);
    QCOMPARE(rig.service->result()->interfaceName, QStringLiteral("en5"));
    QCOMPARE(rig.pickerTexts(),
             (QStringList{"Ethernet · en5 · 192.0.2.24", "Ethernet · en7 · 203.0.113.9"}));
    QCOMPARE(rig.picker()->currentText(), QStringLiteral("Ethernet · en5 · 192.0.2.24"));
    QCOMPARE(rig.picker()->accessibleName(), QStringLiteral("Ethernet"));
    QVERIFY(rig.shown("updatesLive"));
    QVERIFY(!rig.shown("noAdapterText"));
    QCOMPARE(rig.card("connectionCard")->statusColor(), AppTheme::green());
}

void CableCheckViewTest::rememberedInterfaceThatIsGone_data()
{
    // Both rows remember en9, which the machine no longer lists.
    QTest::addColumn<bool>("otherEthernet");
    QTest::newRow("another Ethernet interface") << true;
    QTest::newRow("no Ethernet interface") << false;
}

void CableCheckViewTest::rememberedInterfaceThatIsGone()
{
    QFETCH(bool, otherEthernet);
    Rig rig;
    rig.defaults->setValue(CableCheckView::interfaceKey, QStringLiteral("en9"));
    rig.machine.addInterface("en0", "198.51.100.7");
    if (otherEthernet) {
        rig.machine.addInterface("en5", "192.0.2.24");
        rig.machine.setLink("en5", gigabit, "active");
    }
    // Scripts the check of en9 to fail with exit status 1 and no output.
    rig.machine.tools->scriptOutput("/sbin/ifconfig", {"en9"}, {}, 1);
    rig.start();

    // When another Ethernet interface is present, the choice moves to it and en9 is never checked.
    if (otherEthernet) {
        QCOMPARE(rig.view->selectedInterfaceName(), QStringLiteral("en5"));
        QCOMPARE(rig.stored(), QStringLiteral("en5"));
        QCOMPARE(rig.pickerTexts(), QStringList{"Ethernet · en5 · 192.0.2.24"});
        QCOMPARE(rig.checks("en9"), 0);
        QVERIFY(rig.shown("resultSection"));
        return;
    }
    // With no other Ethernet interface, the remembered en9 is kept as the only picker entry, with
    // no address. Its failed check shows as the orange card and the error line instead of results.
    QCOMPARE(rig.view->selectedInterfaceName(), QStringLiteral("en9"));
    QCOMPARE(rig.stored(), QStringLiteral("en9"));
    QCOMPARE(rig.pickerTexts(), QStringList{"Ethernet · en9 · no IP address"});
    QCOMPARE(rig.picker()->currentIndex(), 0);
    QVERIFY(rig.picker()->isVisibleTo(rig.view.get()));
    QCOMPARE(rig.card("connectionCard")->statusColor(), AppTheme::orange());
    QVERIFY(!rig.shown("resultSection"));
    QVERIFY(rig.shown("errorLine"));
    QCOMPARE(rig.text("errorText"), QStringLiteral("The Ethernet adapter en9 is no longer connected to this Mac."));
    // The error message is shown as plain text, so an interface name in it is never read as
    // markup.
    QCOMPARE(rig.find<QLabel>("errorText")->textFormat(), Qt::PlainText);
}

void CableCheckViewTest::wiFiIsNeverOffered()
{
    Rig rig;
    // en0 has no hardware port at all; en3's port reads Wi-Fi.
    rig.machine.setHardwarePorts("Hardware Port: Wi-Fi\nDevice: en3\n\nHardware Port: Ethernet\nDevice: en5\n");
    rig.machine.addInterface("en0", "198.51.100.7");
    rig.machine.addInterface("en3", "198.51.100.8");
    rig.startWithEn5();
    QCOMPARE(rig.pickerTexts(), QStringList{"Ethernet · en5 · 192.0.2.24"});
    // ethernetInterfaces() agrees with the picker: exactly one entry.
    QCOMPARE(rig.view->ethernetInterfaces().size(), 1);
}

void CableCheckViewTest::storedValueOfAnotherTypeIsNoChoice()
{
    Rig rig;
    // A byte array under the key is not taken as a remembered interface, so there is no choice and
    // nothing is checked.
    rig.defaults->setValue(CableCheckView::interfaceKey, QByteArray("en9"));
    rig.start();
    QCOMPARE(rig.view->selectedInterfaceName(), QString());
    QVERIFY(rig.shown("noAdapterText"));
    QCOMPARE(rig.checks("en9"), 0);
}

void CableCheckViewTest::pickerChoiceIsStoredAndChecked()
{
    Rig rig;
    rig.machine.addInterface("en5", "192.0.2.24");
    rig.machine.addInterface("en7", "203.0.113.9");
    rig.machine.setLink("en5", gigabit, "active");
    rig.machine.setLink("en7", "autoselect (100baseTX <full-duplex>)", "active");
    rig.defaults->setValue(CableCheckView::interfaceKey, QStringLiteral("en5"));
    rig.start();
    QCOMPARE(rig.checks("en5"), 1); // a remembered choice that is present is not changed

    rig.picker()->setFocus();
    // A key press on the focused combo box changes the choice the way a user would, through the
    // same change signal.
    QTest::keyClick(rig.picker(), Qt::Key_Down); // the user's choice
    QCOMPARE(rig.view->selectedInterfaceName(), QStringLiteral("en7"));
    QCOMPARE(rig.stored(), QStringLiteral("en7"));
    QCOMPARE(rig.checks("en7"), 1);
    QCOMPARE(rig.service->result()->interfaceName, QStringLiteral("en7"));
    QCOMPARE(rig.tileValue("linkSpeedTile"), QStringLiteral("100 Mbps"));

    // A write that fails keeps the choice for now.
    rig.defaults->failWrites = true;
    // Moving back up selects en5 on screen, while the failed write leaves en7 in the defaults.
    QTest::keyClick(rig.picker(), Qt::Key_Up);
    QCOMPARE(rig.view->selectedInterfaceName(), QStringLiteral("en5"));
    QCOMPARE(rig.stored(), QStringLiteral("en7"));
}

void CableCheckViewTest::interfaceListChangeChecksAgain()
{
    Rig rig;
    rig.machine.addInterface("en5", "192.0.2.24");
    rig.machine.setLink("en5", gigabit, "active");
    // en7's link is set in advance, so it reports an active link once it appears in the address
    // list.
    rig.machine.setLink("en7", gigabit, "active");
    rig.start();
    // The number of en5 checks made during start(); later counts are measured from it.
    const int before = rig.checks("en5");

    // The same list again: nothing happens.
    rig.monitor->refresh();
    QCOMPARE(rig.checks("en5"), before);

    // A new address on the chosen interface: checked again, choice kept.
    rig.machine.addresses->list.first().address = QStringLiteral("192.0.2.25");
    rig.monitor->refresh();
    QCOMPARE(rig.checks("en5"), before + 1);
    QCOMPARE(rig.pickerTexts(), QStringList{"Ethernet · en5 · 192.0.2.25"});

    // The chosen interface goes, another comes: the choice moves and is checked.
    rig.machine.addresses->list = {fakes::addressEntry("en7", "203.0.113.9")};
    rig.monitor->refresh();
    QCOMPARE(rig.view->selectedInterfaceName(), QStringLiteral("en7"));
    QCOMPARE(rig.stored(), QStringLiteral("en7"));
    QCOMPARE(rig.checks("en7"), 2); // for the list, then for the changed choice
    // en5 is not checked again once it has left the list.
    QCOMPARE(rig.checks("en5"), before + 1);
}

void CableCheckViewTest::healthyLink()
{
    Rig rig;
    rig.startWithEn5();

    QVERIFY(rig.shown("resultSection"));
    QVERIFY(!rig.shown("errorLine"));
    // Each row gives an object name, title, symbol name and value. On a healthy gigabit link all
    // four tiles are green.
    const QList<std::tuple<const char *, QString, QString, QString>> tiles = {
        {"cableLinkTile", "Cable link", "cable.connector", "Connected"},
        {"linkSpeedTile", "Link speed", "speedometer", "1 Gbps"},
        {"duplexTile", "Duplex mode", "arrow.left.arrow.right", "Full duplex"},
        {"newErrorsTile", "New errors", "exclamationmark.triangle", "0"},
    };
    for (const auto &[name, title, icon, value] : tiles) {
        QCOMPARE(rig.card(name)->title(), title);
        QCOMPARE(rig.card(name)->icon(), icon);
        QCOMPARE(rig.tileValue(name), value);
        QCOMPARE(rig.card(name)->statusColor(), AppTheme::green());
    }
    StatusCard *verdict = rig.card("verdictCard");
    QCOMPARE(verdict->title(), QStringLiteral("Link looks healthy"));
    QCOMPARE(verdict->icon(), QStringLiteral("checkmark.shield"));
    QCOMPARE(verdict->statusColor(), AppTheme::green());
    QCOMPARE(rig.text("healthyText"), QStringLiteral("The adapter reports an active 1 Gbps, full duplex Ethernet "
                                                     "link with no recorded interface errors."));
    // A healthy link produces no visible warning.
    QVERIFY(rig.warnings().isEmpty());
    // The counters have not moved since the first check, so every difference is zero.
    QCOMPARE(rig.text("countersText"),
             QStringLiteral("Adapter: en5 · Errors since checking started — RX: 0 · TX: 0 · Collisions: 0"));
    QCOMPARE(rig.text("mediaText"), QStringLiteral("Reported media: ") + gigabit);
    // Only the clock's minutes and seconds are checked, leaving the rest of the time format open.
    QVERIFY(rig.text("checkedText").startsWith(QStringLiteral("Checked ")));
    QVERIFY(rig.text("checkedText").contains(QStringLiteral("30:15")));
    QPushButton *reset = rig.find<QPushButton>("resetErrorCount");
    QCOMPARE(reset->text(), QStringLiteral("Reset Error Count"));
    QCOMPARE(reset->toolTip(), QStringLiteral("Start counting errors from now, for example after swapping the cable"));
    QVERIFY(!reset->autoDefault());
    // Every symbol the page shows has a glyph of its own.
    for (const SymbolLabel *symbol : rig.view->findChildren<SymbolLabel *>())
        QVERIFY2(Symbols::isKnown(symbol->symbol()), qPrintable(symbol->symbol()));
}

void CableCheckViewTest::noLink()
{
    Rig rig;
    // An inactive link with no media turns the link, speed and duplex tiles orange. The errors
    // tile, with nothing counted, stays green.
    rig.startWithEn5("autoselect (none)", "inactive");
    QCOMPARE(rig.tileValue("cableLinkTile"), QStringLiteral("No link"));
    QCOMPARE(rig.tileValue("linkSpeedTile"), QStringLiteral("—"));
    QCOMPARE(rig.tileValue("duplexTile"), QStringLiteral("—"));
    for (const char *name : {"cableLinkTile", "linkSpeedTile", "duplexTile"})
        QCOMPARE(rig.card(name)->statusColor(), AppTheme::orange());
    QCOMPARE(rig.card("newErrorsTile")->statusColor(), AppTheme::green());
    QCOMPARE(rig.card("connectionCard")->statusColor(), AppTheme::orange());
    StatusCard *verdict = rig.card("verdictCard");
    QCOMPARE(verdict->title(), QStringLiteral("Check recommended"));
    QCOMPARE(verdict->icon(), QStringLiteral("exclamationmark.triangle"));
    QCOMPARE(verdict->statusColor(), AppTheme::orange());
    // The healthy text hides whenever the verdict is not healthy.
    QVERIFY(!rig.shown("healthyText"));
    QCOMPARE(rig.warnings(),
             QStringList{"No Ethernet link detected. Check both ends, the adapter, switch port and cable."});
}

void CableCheckViewTest::slowHalfDuplexLinkWithErrors()
{
    Rig rig;
    rig.machine.addInterface("en5", "192.0.2.24");
    rig.machine.setLink("en5", "autoselect (100baseTX <half-duplex>)", "active");
    // Counters set before start() become the baseline for the first check.
    rig.machine.counters->values.insert("en5", {10, 10, 10});
    rig.start();
    // Raising them to 13, 14 and 15 gives new receive errors 3, transmit errors 4 and collisions
    // 5.
    rig.machine.counters->values.insert("en5", {13, 14, 15});
    rig.service->check("en5");
    QCOMPARE(rig.tileValue("linkSpeedTile"), QStringLiteral("100 Mbps"));
    // The speed tile stays green at 100 Mbps, yet the first warning below still flags the speed.
    QCOMPARE(rig.card("linkSpeedTile")->statusColor(), AppTheme::green());
    QCOMPARE(rig.tileValue("duplexTile"), QStringLiteral("Half duplex"));
    QCOMPARE(rig.card("duplexTile")->statusColor(), AppTheme::orange());
    // 7 is receive plus transmit, 3 + 4; collisions are left out of this tile.
    QCOMPARE(rig.tileValue("newErrorsTile"), QStringLiteral("7"));
    QCOMPARE(rig.card("newErrorsTile")->statusColor(), AppTheme::orange());
    // Three warnings, in this order: speed, duplex, errors.
    QCOMPARE(rig.warnings().size(), 3);
    QVERIFY(rig.warnings()[0].startsWith(QStringLiteral("The link negotiated at 100 Mbps.")));
    QVERIFY(rig.warnings()[1].startsWith(QStringLiteral("Half-duplex was negotiated.")));
    QVERIFY(rig.warnings()[2].startsWith(QStringLiteral("The adapter has recorded traffic errors")));
    QCOMPARE(rig.text("countersText"),
             QStringLiteral("Adapter: en5 · Errors since checking started — RX: 3 · TX: 4 · Collisions: 5"));
}

// Four collisions and no receive or transmit errors: the tile counts 0 and stays green, but the
// collisions alone still bring the errors warning and the "check recommended" verdict.
void CableCheckViewTest::collisionsAloneKeepTheErrorsTileGreen()
{
    Rig rig;
    rig.startWithEn5();
    rig.machine.counters->values.insert("en5", {0, 0, 4});
    rig.service->check("en5");
    QCOMPARE(rig.tileValue("newErrorsTile"), QStringLiteral("0"));
    QCOMPARE(rig.card("newErrorsTile")->statusColor(), AppTheme::green());
    QCOMPARE(rig.card("verdictCard")->title(), QStringLiteral("Check recommended"));
    QCOMPARE(rig.warnings(), QStringList{"The adapter has recorded traffic errors or collisions. Recheck after "
                                         "replacing the cable to compare."});
}

void CableCheckViewTest::resetErrorCount()
{
    Rig rig;
    rig.startWithEn5();
    // Over the zero baseline from the first check, counters of 2, 3 and 4 show 5 new errors (2 +
    // 3).
    rig.machine.counters->values.insert("en5", {2, 3, 4});
    rig.service->check("en5");
    QCOMPARE(rig.tileValue("newErrorsTile"), QStringLiteral("5"));

    // The reset takes the current counters as the new baseline, so every difference drops to zero
    // and the verdict returns to healthy.
    QTest::mouseClick(rig.find<QPushButton>("resetErrorCount"), Qt::LeftButton);
    QCOMPARE(rig.text("countersText"),
             QStringLiteral("Adapter: en5 · Errors since checking started — RX: 0 · TX: 0 · Collisions: 0"));
    QCOMPARE(rig.service->baselines().value("en5"), (platform::LinkErrorCounters{2, 3, 4}));
    QCOMPARE(rig.card("verdictCard")->title(), QStringLiteral("Link looks healthy"));
}

// The periodic link check ticks every two seconds, but only while the page is visible.
void CableCheckViewTest::timerRunsOnlyWhileThePageIsShown()
{
    Rig rig;
    rig.startWithEn5(gigabit, "active", false);
    QVERIFY(!rig.view->isLinkTimerActive());
    rig.view->show();
    QVERIFY(QTest::qWaitForWindowExposed(rig.view.get()));
    QVERIFY(rig.view->isLinkTimerActive());
    QCOMPARE(rig.find<QTimer>("linkTimer")->interval(), 2000);

    const int shown = rig.checks("en5");
    // Waits up to twice the interval for exactly one more check.
    QTRY_COMPARE_WITH_TIMEOUT(rig.checks("en5"), shown + 1, 4000); // one tick

    rig.view->hide();
    QVERIFY(!rig.view->isLinkTimerActive());
    const int hidden = rig.checks("en5");
    // 2.3 seconds is longer than one interval, so a timer still running would have checked again.
    QTest::qWait(2300);
    QCOMPARE(rig.checks("en5"), hidden);

    // Back on screen: checked at once, and the timer runs again.
    rig.view->show();
    // There is no wait here: the check on showing has already run by the time show() returns.
    QCOMPARE(rig.checks("en5"), hidden + 1);
    QVERIFY(rig.view->isLinkTimerActive());
}

// The baselines belong to the service held by the app root, not to the page. They therefore
// survive the page being destroyed and rebuilt.
void CableCheckViewTest::leavingThePageKeepsTheBaselines()
{
    fakes::FakeApp app;
    app.defaults->setValue(QStringLiteral("Corvane.AcceptedTermsVersion"), QStringLiteral("1"));
    // Only en5 is on the machine, with counters of 1 each that become the baseline at the first
    // check.
    app.machine.setHardwarePorts("Hardware Port: Ethernet\nDevice: en5\n");
    app.machine.addInterface("en5", "192.0.2.24");
    app.machine.setLink("en5", gigabit, "active");
    app.machine.counters->values.insert("en5", {1, 1, 1});
    ContentView root(app.environment());
    root.resize(1180, 760);
    root.show();
    QVERIFY(QTest::qWaitForWindowExposed(&root));

    root.navigate(AppSection::cableAndLink);
    // The workspace is the page for the current section; the cast yields null for any other page.
    auto *page = qobject_cast<CableCheckView *>(root.workspace());
    QVERIFY(page);
    // Pending events are handled before the timer and baselines are looked at.
    QApplication::processEvents();
    QVERIFY(page->isLinkTimerActive());
    QCOMPARE(root.cableCheck()->baselines().value("en5"), (platform::LinkErrorCounters{1, 1, 1}));

    // A QPointer turns null once the page is deleted, which lets the test watch it go.
    QPointer<CableCheckView> left = page;
    root.navigate(AppSection::discover);
    // Right after navigating away, the page is either already gone or its timer has stopped.
    QVERIFY(!left || !left->isLinkTimerActive());
    QTRY_VERIFY(!left); // the page goes; its timer with it

    // Receive errors rise from 1 to 4 while no page exists.
    app.machine.counters->values.insert("en5", {4, 1, 1});
    root.navigate(AppSection::cableAndLink);
    QApplication::processEvents();
    // The new page's check is measured against the kept baseline: 4 - 1 = 3.
    QCOMPARE(root.cableCheck()->result()->receiveErrors, 3u);
    // The remembered choice brings en5 back on the rebuilt page.
    QCOMPARE(qobject_cast<CableCheckView *>(root.workspace())->selectedInterfaceName(), QStringLiteral("en5"));
}

int main(int argc, char **argv)
{
    // The page and picker are widgets, so a QApplication is needed rather than a core application.
    QApplication app(argc, argv);
    CableCheckViewTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_cable_check_view.moc"
