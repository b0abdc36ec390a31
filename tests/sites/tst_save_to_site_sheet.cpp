// The save-to-site sheet: choosing a site, the notes, the IP checks, what
// it hands to the caller's save, and what it says when nothing was stored.

#include "SiteFixtures.h"

#include "app/AppTheme.h"
#include "app/FormField.h"
#include "app/IconLabel.h"
#include "sites/SiteNames.h"
#include "sites/views/SaveToSiteSheet.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using fixtures::profile;

namespace {

// One recorded call of the save callback, holding the arguments exactly as the sheet passed them.
struct SaveCall {
    QString name;
    QString networkName;
    std::optional<QString> location;
    std::optional<SiteIPSettings> ip;
};

// A sheet whose save records each call and answers with a chosen outcome.
struct Sheet {
    QList<SaveCall> calls;
    // Outcome the callback returns on the next save; tests change it between clicks to drive the
    // error line.
    SiteStore::Outcome answer = SiteStore::Outcome::persisted;
    std::unique_ptr<SaveToSiteSheet> sheet;

    // The callback captures this, so a Sheet must stay where it was built; the unique_ptr member
    // already prevents copying. The summary rows are the same for every test.
    Sheet(const QList<SiteProfile> &sites, const std::optional<SiteIPSettings> &ip = std::nullopt,
          const QString &replaces = QStringLiteral("its saved IP settings"))
    {
        sheet = std::make_unique<SaveToSiteSheet>(
            sites, SaveToSiteSheet::Summary{{"IP address", "192.0.2.40"}, {"Subnet mask", "255.255.255.0"}},
            replaces, ip, [this](const QString &n, const QString &net, const std::optional<QString> &l,
                                 const std::optional<SiteIPSettings> &s) {
                calls.append({n, net, l, s});
                return answer;
            });
        // Waiting for exposure makes later isVisible checks reflect a window that is actually
        // shown.
        sheet->show();
        QVERIFY(QTest::qWaitForWindowExposed(sheet.get()));
    }
    SaveToSiteSheet *operator->() const { return sheet.get(); }
    // setCurrentIndex alone doesn't emit activated, which Qt sends only for user choices, so the
    // signal is emitted by hand to act like a pick.
    void pick(int index)
    {
        sheet->sitePicker()->setCurrentIndex(index);
        emit sheet->sitePicker()->activated(index);
    }
    // Sets the text directly without key events.
    void typeName(const QString &text) { sheet->nameField()->edit()->setText(text); }
    // A hidden note reads as empty, so "no note shown" compares equal to QString().
    QString note() const { return sheet->siteNote()->isVisibleTo(sheet.get()) ? sheet->siteNote()->text() : QString(); }
};

SiteIPSettings ip(const QString &address, const QString &mask, const QString &router)
{
    return {address, mask, router};
}

} // namespace

class SaveToSiteSheetTest : public QObject {
    Q_OBJECT
private slots:
    void withoutSites();
    void pickerLabels();
    void typedNameNotes_data();
    void typedNameNotes();
    void savesTypedName();
    void savesPickedRecord();
    void blankAndPunctuationNames();
    void ipChecks_data();
    void ipChecks();
    void ipProblemBlocksPickedSite();
    void returnSavesOnlyWhenEnabled();
    void reportsWhatTheStoreDid_data();
    void reportsWhatTheStoreDid();
    void followsSiteChanges();
};

// With no sites the picker holds only the New site entry, no separator, and save stays disabled
// until a name is typed; no IP was passed, so no address field exists.
void SaveToSiteSheetTest::withoutSites()
{
    Sheet s({});
    QCOMPARE(s->sitePicker()->count(), 1);
    QCOMPARE(s->sitePicker()->itemText(0), QStringLiteral("New site"));
    QVERIFY(s->nameField()->isVisible());
    QVERIFY(s->locationField()->isVisible());
    QCOMPARE(s->locationField()->edit()->placeholderText(), QStringLiteral("e.g. London"));
    QVERIFY(s->nameField()->edit()->placeholderText().startsWith(QStringLiteral("e.g. ")));
    QCOMPARE(s->width(), 560);
    QVERIFY(!s->asksForIP());
    QVERIFY(!s->addressField());
    QVERIFY(!s->saveButton()->isEnabled());
    s.typeName("Lobby");
    QCOMPARE(s.note(), QString());
    QVERIFY(s->saveButton()->isEnabled());
    // Summary values are shown as given.
    bool found = false;
    // Summary labels are found through the dynamic property summaryLabel, which holds the row's
    // title.
    for (QLabel *label : s->findChildren<QLabel *>())
        found |= label->property("summaryLabel").toString() == "Subnet mask" && label->text() == "255.255.255.0";
    QVERIFY(found);
}

void SaveToSiteSheetTest::pickerLabels()
{
    // Index 0 is New site, 1 a separator, and sites follow from 2 in the given order; names equal
    // apart from letter case (Lobby and LOBBY) get their network appended, an absent network shows
    // as Main network, and Foyer stays bare.
    Sheet s({profile("Foyer"), profile("Lobby"), profile("LOBBY", "Stage")});
    QCOMPARE(s->sitePicker()->count(), 5);
    QVERIFY(s->sitePicker()->itemText(1).isEmpty()); // the separator
    QCOMPARE(s->sitePicker()->itemText(2), QStringLiteral("Foyer"));
    QCOMPARE(s->sitePicker()->itemText(3), QStringLiteral("Lobby \u00b7 Main network"));
    QCOMPARE(s->sitePicker()->itemText(4), QStringLiteral("LOBBY \u00b7 Stage"));
}

void SaveToSiteSheetTest::typedNameNotes_data()
{
    QTest::addColumn<QList<SiteProfile>>("sites");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("note");
    // The note starts with the stored name, not the typed text.
    const QString replaces = QStringLiteral(" already exists. Saving updates it and replaces its saved IP settings.");
    // Surrounding spaces, letter case and punctuation are ignored when matching, so "  the lobby!
    // " matches The Lobby while "Hall 2" below does not match Hall.
    QTest::newRow("same site, other letters") << QList<SiteProfile>{profile("The Lobby")} << "  the lobby!  "
                                              << "The Lobby" + replaces;
    QTest::newRow("only another network") << QList<SiteProfile>{profile("Hall", "Stage")} << "Hall" << "";
    // The store matches networks by key: a label "main network" is the main network.
    QTest::newRow("main network in other letters") << QList<SiteProfile>{profile("Hall", "main network")} << "hall"
                                                   << "Hall" + replaces;
    // A name of punctuation only is the same site as another such name.
    QTest::newRow("punctuation only") << QList<SiteProfile>{profile("!!!")} << "---" << "!!!" + replaces;
    QTest::newRow("no match") << QList<SiteProfile>{profile("Hall")} << "Hall 2" << "";
}

void SaveToSiteSheetTest::typedNameNotes()
{
    QFETCH(QList<SiteProfile>, sites);
    QFETCH(QString, typed);
    QFETCH(QString, note);
    Sheet s(sites);
    s.typeName(typed);
    QCOMPARE(s.note(), note);
    QCOMPARE(s->siteNote()->symbol(), QStringLiteral("arrow.triangle.2.circlepath"));
    QCOMPARE(s->siteNote()->tone(), QStringLiteral("orange"));
    // The note names the very record the store will update.
    s->saveButton()->click();
    QCOMPARE(s.calls.size(), 1);
    // Rebuilds the store's key from the saved arguments; a stored profile with that key should
    // exist exactly when a note was expected.
    const QString key = sites::networkKey(s.calls[0].name, s.calls[0].networkName);
    bool matches = false;
    for (const SiteProfile &p : sites)
        matches |= p.networkKey() == key;
    QCOMPARE(matches, !note.isEmpty());
}

// The name is sent trimmed but keeps its case and punctuation, the network defaults to Main
// network, and a blank location is sent as nullopt.
void SaveToSiteSheetTest::savesTypedName()
{
    Sheet s({profile("The Lobby")});
    s.typeName("  the lobby!  ");
    s->locationField()->edit()->setText("   ");
    s->saveButton()->click();
    QCOMPARE(s.calls.size(), 1);
    QCOMPARE(s.calls[0].name, QStringLiteral("the lobby!"));
    QCOMPARE(s.calls[0].networkName, QStringLiteral("Main network"));
    QCOMPARE(s.calls[0].location, std::nullopt);
    QCOMPARE(s.calls[0].ip, std::nullopt);
    s->locationField()->edit()->setText("  London ");
    s->saveButton()->click();
    QCOMPARE(s.calls[1].location, QStringLiteral("London"));
}

// Index 3 is the second site, Hall on Stage. A picked site sends its own name and network and no
// location, whatever was typed.
void SaveToSiteSheetTest::savesPickedRecord()
{
    Sheet s({profile("Foyer"), profile("Hall", "Stage")});
    s.typeName("Typed");
    s->locationField()->edit()->setText("Leeds");
    s.pick(3);
    QCOMPARE(s->selectedSite()->name, QStringLiteral("Hall"));
    QVERIFY(!s->nameField()->isVisible());
    QCOMPARE(s.note(), QStringLiteral("Updates Hall and replaces its saved IP settings."));
    s->saveButton()->click();
    QCOMPARE(s.calls.size(), 1);
    QCOMPARE(s.calls[0].name, QStringLiteral("Hall"));
    QCOMPARE(s.calls[0].networkName, QStringLiteral("Stage"));
    QCOMPARE(s.calls[0].location, std::nullopt);
    // Back to a new site: the typed texts are still there.
    s.pick(0);
    QCOMPARE(s->nameField()->text(), QStringLiteral("Typed"));
    QCOMPARE(s->locationField()->text(), QStringLiteral("Leeds"));
}

// A whitespace-only name blocks saving even through save() directly, while a punctuation-only name
// is accepted and, with no sites, shows no note.
void SaveToSiteSheetTest::blankAndPunctuationNames()
{
    Sheet s({});
    s.typeName("   ");
    QVERIFY(!s->saveButton()->isEnabled());
    s->save();
    QVERIFY(s.calls.isEmpty());
    s.typeName("---");
    QVERIFY(s->saveButton()->isEnabled());
    QCOMPARE(s.note(), QString());
}

void SaveToSiteSheetTest::ipChecks_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("router");
    QTest::addColumn<QString>("problem");
    // The address is not trimmed before parsing, so one trailing space makes it invalid.
    QTest::newRow("trailing space") << "192.0.2.40 " << "255.255.255.0" << "0.0.0.0" << "Enter a valid IP address.";
    // With a 24-bit mask a host part of 0 is the network address and 255 the broadcast address,
    // and both are refused.
    QTest::newRow("network address")
        << "192.168.1.0" << "255.255.255.0" << "0.0.0.0"
        << "192.168.1.0 is the network or broadcast address of this subnet. Choose another address.";
    QTest::newRow("broadcast address")
        << "192.168.1.255" << "255.255.255.0" << "0.0.0.0"
        << "192.168.1.255 is the network or broadcast address of this subnet. Choose another address.";
    // The mask's one bits must be contiguous; here a zero octet sits between one bits.
    QTest::newRow("holey mask") << "10.0.0.5" << "255.0.255.0" << "0.0.0.0" << "255.0.255.0 is not a valid subnet mask.";
    // A /31 or /32 mask leaves no separate network or broadcast address, so .0 and .255 are
    // accepted there.
    QTest::newRow("/31 skips the host check") << "192.168.1.0" << "255.255.255.254" << "0.0.0.0" << "";
    QTest::newRow("/32 skips the host check") << "192.168.1.255" << "255.255.255.255" << "0.0.0.0" << "";
    // Under the 24-bit mask the router differs from the address in the third octet, so it falls
    // outside the subnet.
    QTest::newRow("other subnet") << "10.0.0.5" << "255.255.255.0" << "10.0.1.1"
                                  << "Router 10.0.1.1 isn\u2019t in the same subnet as 10.0.0.5.";
    QTest::newRow("router is the Mac") << "10.0.0.5" << "255.255.255.0" << "10.0.0.5"
                                       << "The router can\u2019t be the same as this Mac\u2019s IP.";
    QTest::newRow("no router") << "10.0.0.5" << "255.255.255.0" << "0.0.0.0" << "";
}

void SaveToSiteSheetTest::ipChecks()
{
    QFETCH(QString, address);
    QFETCH(QString, mask);
    QFETCH(QString, router);
    QFETCH(QString, problem);
    // IP fields appear only when a starting IP is passed, and they start filled from it.
    Sheet s({}, ip("192.0.2.40", "255.255.255.0", "192.0.2.1"), QStringLiteral("its saved devices and IP settings"));
    QVERIFY(s->asksForIP());
    QCOMPARE(s->addressField()->text(), QStringLiteral("192.0.2.40"));
    QVERIFY(s->ipHint()->isVisible());
    s.typeName("Lobby");
    s->addressField()->edit()->setText(address);
    s->subnetMaskField()->edit()->setText(mask);
    s->routerField()->edit()->setText(router);
    QCOMPARE(s->ipProblem().value_or(QString()), problem);
    QCOMPARE(s->ipProblemLine()->isVisible(), !problem.isEmpty());
    QCOMPARE(s->ipHint()->isVisible(), problem.isEmpty());
    QCOMPARE(s->saveButton()->isEnabled(), problem.isEmpty());
    if (problem.isEmpty()) {
        s->saveButton()->click();
        // The callback receives the three fields exactly as typed.
        QCOMPARE(s.calls.value(0).ip, ip(address, mask, router));
    } else {
        QCOMPARE(s->ipProblemLine()->text(), problem);
        QCOMPARE(s->ipProblemLine()->symbol(), QStringLiteral("exclamationmark.circle"));
    }
}

// Index 2 is Hall: IP checks gate saving for a picked site as well as for a new one.
void SaveToSiteSheetTest::ipProblemBlocksPickedSite()
{
    Sheet s({profile("Hall")}, ip("192.0.2.40", "255.255.255.0", "192.0.2.1"));
    s.pick(2);
    QVERIFY(s->saveButton()->isEnabled());
    s->addressField()->edit()->setText("nope");
    QVERIFY(!s->saveButton()->isEnabled());
}

void SaveToSiteSheetTest::returnSavesOnlyWhenEnabled()
{
    Sheet s({});
    // Save is the default button, so Return in a field presses it; Cancel must not be auto-default
    // or it would take Return when focused.
    QVERIFY(s->saveButton()->isDefault());
    QVERIFY(!s->cancelButton()->autoDefault());
    s->nameField()->edit()->setFocus();
    QTest::keyClick(s->nameField()->edit(), Qt::Key_Return);
    QVERIFY(s.calls.isEmpty());
    s.typeName("Lobby");
    QTest::keyClick(s->nameField()->edit(), Qt::Key_Return);
    QCOMPARE(s.calls.size(), 1);
    // The sheet does not close itself: its presenter does.
    QVERIFY(s->isVisible());
    s->cancelButton()->click();
    QVERIFY(!s->isVisible());
    QCOMPARE(s.calls.size(), 1);
}

void SaveToSiteSheetTest::reportsWhatTheStoreDid_data()
{
    QTest::addColumn<int>("outcome");
    QTest::addColumn<bool>("picked");
    QTest::addColumn<QString>("error");
    QTest::newRow("stored") << int(SiteStore::Outcome::persisted) << false << "";
    QTest::newRow("not stored") << int(SiteStore::Outcome::persistFailed) << false
                                << "The site list could not be stored on this Mac. Check that the disk has free space, "
                                   "then try again.";
    // Only the picked nameless record makes the store answer unchanged here; each outcome maps to
    // its own message.
    QTest::newRow("nameless record") << int(SiteStore::Outcome::unchanged) << true
                                     << "Nothing was saved: the chosen site has no name. Choose another site or type a "
                                        "new site name.";
}

void SaveToSiteSheetTest::reportsWhatTheStoreDid()
{
    QFETCH(int, outcome);
    QFETCH(bool, picked);
    QFETCH(QString, error);
    // The only site has a blank name, so picking index 2 selects a record with no usable name.
    Sheet s({profile(" ")});
    s.answer = SiteStore::Outcome(outcome);
    if (picked)
        s.pick(2);
    else
        s.typeName("Lobby");
    s->saveButton()->click();
    QCOMPARE(s->saveErrorLine()->isVisible(), !error.isEmpty());
    QCOMPARE(s->saveErrorLine()->text(), error);
    QCOMPARE(s->saveErrorLine()->tone(), QStringLiteral("red"));
    QVERIFY(s->isVisible());
    // A successful retry clears it.
    s.answer = SiteStore::Outcome::persisted;
    s->saveButton()->click();
    QVERIFY(!s->saveErrorLine()->isVisible());
}

void SaveToSiteSheetTest::followsSiteChanges()
{
    SiteProfile hall = profile("Hall");
    Sheet s({hall});
    s.pick(2);
    QVERIFY(s->selectedSite());
    // The record is deleted elsewhere: the sheet goes back to a new site.
    s->setSites({profile("Foyer")});
    QVERIFY(!s->selectedSite());
    QVERIFY(s->nameField()->isVisible());
    QCOMPARE(s->sitePicker()->currentIndex(), 0);
    QCOMPARE(s->sitePicker()->itemText(2), QStringLiteral("Foyer"));
    // A site name is shown as typed, never as markup.
    s->setSites({profile("<b>Bold</b>")});
    QCOMPARE(s->sitePicker()->itemText(2), QStringLiteral("<b>Bold</b>"));
    s.pick(2);
    // Names reach the picker and the note as plain text, so markup characters show as typed.
    QCOMPARE(s->siteNote()->textLabel()->textFormat(), Qt::PlainText);
    QCOMPARE(s.note(), QStringLiteral("Updates <b>Bold</b> and replaces its saved IP settings."));
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // The theme is applied once, before any sheet is built.
    AppTheme::apply();
    SaveToSiteSheetTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_save_to_site_sheet.moc"
