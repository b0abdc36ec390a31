// The user defaults' own file format, its reading of the Qt ini file it
// replaces, and what happens to anything that does not read.

#include "NestedVariantIni.h"

#include "platform/LegacyIniReader.h"
#include "platform/PreferencesFormat.h"
#include "platform/UserDefaults.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <sys/resource.h>

#include <csignal>

using platform::PreferencesFormat;
using platform::SettingsUserDefaults;
using Map = QSettings::SettingsMap;

// Lets QSettings::SettingsMap, a QMap of QString to QVariant, be a QTest data column.
Q_DECLARE_METATYPE(QSettings::SettingsMap)

namespace {

// A fixed second passed to decode, so set-aside names in expectations are predictable, e.g.
// unreadable("a") is "a.unreadable-1700000000".
constexpr qint64 someSecond = 1700000000;

// A file that can't be opened reads as empty bytes.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// True only if every byte was written and flushed.
bool writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
}

// The names an unreadable value of `key` may have been given during a test
// that ran from `from` to `to` (Unix seconds).
QString setAsideName(const platform::UserDefaults &defaults, const QString &key, qint64 from, qint64 to)
{
    // A set-aside name includes the second at which the value was set aside, which a test can only
    // bracket, so every second from `from` to `to` is tried. A name checker that finds nothing
    // taken gives the plain name without a count suffix. Empty when no name matches.
    for (qint64 second = from; second <= to; ++second) {
        const QString name = platform::setAsideKey(key, second, [](const QString &) { return false; });
        if (defaults.contains(name))
            return name;
    }
    return QString();
}

QString unreadable(const QString &key, int n = 1)
{
    QString name = key + QLatin1String(".unreadable-") + QString::number(someSecond);
    // Later names for the same key and second get "-n" appended, as setAsideNamesNeverCollide
    // shows with "-3".
    if (n > 1)
        name += QLatin1Char('-') + QString::number(n);
    return name;
}

} // namespace

class TestPreferences : public QObject {
    Q_OBJECT

private slots:
    void valuesKeepTheirKind_data();
    void valuesKeepTheirKind();
    void fileLayout();
    void otherValuesAreRefused_data();
    void otherValuesAreRefused();
    void unreadablePartsAreSetAside_data();
    void unreadablePartsAreSetAside();
    void brokenFileLosesNothing();
    void setAsideNamesNeverCollide();
    void failedWriteIsReportedAndTheNextOneWorks();
    void iniValuesReadAsQtReadThem_data();
    void iniValuesReadAsQtReadThem();
    void iniFileIsReadOnce();
    void nestedVariantInIniIsSetAside();
    void nestedVariantCrashesQtsOwnReader();
    void fixtureFiles();
};

void TestPreferences::valuesKeepTheirKind_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QVariant>("stored");
    // All 256 byte values, including NUL and bytes that aren't valid UTF-8.
    QByteArray everyByte;
    for (int b = 0; b < 256; ++b)
        everyByte += char(b);
    QTest::newRow("text") << "Corvane.Discover.interface" << QVariant(u"en5"_qs) << QVariant(u"en5"_qs);
    // Text with line ends, quotes, separators, an emoji, U+2028 and a NUL must come back
    // unchanged.
    QTest::newRow("text of every kind")
        << "k" << QVariant(u"Zoë\n\r\t\"=;, 🎤\u2028"_qs + QChar(0)) << QVariant(u"Zoë\n\r\t\"=;, 🎤\u2028"_qs + QChar(0));
    QTest::newRow("leading U+FEFF") << "k" << QVariant(u"\uFEFFLobby"_qs) << QVariant(u"\uFEFFLobby"_qs);
    // A null QString comes back as an empty one, and a null QByteArray as empty bytes.
    QTest::newRow("empty text") << "k" << QVariant(QString()) << QVariant(QString(""));
    QTest::newRow("every byte") << "Corvane.Sites.v1" << QVariant(everyByte) << QVariant(everyByte);
    QTest::newRow("empty bytes") << "k" << QVariant(QByteArray()) << QVariant(QByteArray(""));
    // Bytes that look like a whole preferences file stay a single value, because the count frames
    // them.
    QTest::newRow("bytes that look like a file")
        << "k" << QVariant(QByteArray("Corvane preferences 1\nt 1 x\n\n")) << QVariant(QByteArray("Corvane preferences 1\nt 1 x\n\n"));
    // Booleans and numbers are stored as their text: true becomes "true", 42 "42" and 0.5 "0.5".
    QTest::newRow("true") << "Corvane.Discover.userSelected" << QVariant(true) << QVariant(u"true"_qs);
    QTest::newRow("number") << "k" << QVariant(42) << QVariant(u"42"_qs);
    QTest::newRow("fraction") << "k" << QVariant(0.5) << QVariant(u"0.5"_qs);
    QTest::newRow("key with blanks, % and accents") << "a b%c é\n" << QVariant(u"x"_qs) << QVariant(u"x"_qs);
    // A slash is an ordinary key character here.
    QTest::newRow("key with a slash") << "Group/key" << QVariant(u"x"_qs) << QVariant(u"x"_qs);
}

void TestPreferences::valuesKeepTheirKind()
{
    QFETCH(QString, key);
    QFETCH(QVariant, value);
    QFETCH(QVariant, stored);
    QTemporaryDir dir;
    const QString path = dir.filePath("Sonvale.prefs");
    {
        // The inner block ends this object's life before the file is copied.
        SettingsUserDefaults defaults(path);
        QVERIFY(defaults.setValue(key, value));
        QVERIFY(defaults.setValue("other", u"kept"_qs));
        QCOMPARE(defaults.value(key), stored);
    }
    // A copy under another name is read from the file, not from Qt's cache.
    QVERIFY(QFile::copy(path, dir.filePath("copy.prefs")));
    SettingsUserDefaults again(dir.filePath("copy.prefs"));
    QCOMPARE(again.value(key), stored);
    // Comparing typeId checks that text stays text and bytes stay bytes through the file.
    QCOMPARE(again.value(key).typeId(), stored.typeId());
    QCOMPARE(again.value("other"), QVariant(u"kept"_qs));
    // Exactly two entries: the key under test and "other".
    QCOMPARE(PreferencesFormat::decode(readAll(path), someSecond).size(), 2);
}

void TestPreferences::fileLayout()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Sonvale.prefs");
    SettingsUserDefaults defaults(path);
    QVERIFY(defaults.setValue("Corvane.Sites.v1", QByteArray("[]")));
    QVERIFY(defaults.setValue("Corvane.AcceptedTermsVersion", u"1"_qs));
    QVERIFY(defaults.setValue("Ä k", u"é"_qs));
    // Each entry has a kind letter (t text, b bytes), the value's length in bytes and the key,
    // then the value and a line feed; "é" counts 2 because it is two UTF-8 bytes. "Ä k" is
    // percent-encoded as UTF-8 so the key holds no blank, and entries come out ordered by key.
    QCOMPARE(readAll(path), QByteArray("Corvane preferences 1\n"
                                       "t 1 Corvane.AcceptedTermsVersion\n1\n"
                                       "b 2 Corvane.Sites.v1\n[]\n"
                                       "t 2 %C3%84%20k\n\xc3\xa9\n"));
    // Removing a key rewrites the file without it.
    QVERIFY(defaults.remove("Corvane.Sites.v1"));
    QVERIFY(!readAll(path).contains("Sites"));
    QCOMPARE(defaults.fileName(), path);
}

void TestPreferences::otherValuesAreRefused_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::newRow("list of texts") << QVariant(QStringList{"a", "b"});
    QTest::newRow("list") << QVariant(QVariantList{1, 2});
    QTest::newRow("map") << QVariant(QVariantMap{{"a", 1}});
    QTest::newRow("date") << QVariant(QDateTime::fromSecsSinceEpoch(0));
    QTest::newRow("nothing") << QVariant();
}

void TestPreferences::otherValuesAreRefused()
{
    QFETCH(QVariant, value);
    QTemporaryDir dir;
    SettingsUserDefaults defaults(dir.filePath("Sonvale.prefs"));
    // Lists, maps, dates and an invalid variant are refused and leave no entry.
    QVERIFY(!defaults.setValue("k", value));
    QVERIFY(!defaults.contains("k"));
    QVERIFY(!defaults.setValue(QString(), u"x"_qs));
    // With the empty key refused as well, no write ever happened, so no file exists.
    QVERIFY(!QFile::exists(dir.filePath("Sonvale.prefs")));
}

void TestPreferences::unreadablePartsAreSetAside_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<Map>("values");
    const QByteArray head = "Corvane preferences 1\n";
    // fileKey names entries set aside from the file's framing, as opposed to one key's value.
    const QString file = PreferencesFormat::fileKey;
    QTest::newRow("empty") << QByteArray() << Map();
    QTest::newRow("header only") << head << Map();
    // Text that isn't valid UTF-8, overlong forms included, is kept as bytes under the key's
    // set-aside name, and the entries after it still read.
    QTest::newRow("text that is not UTF-8")
        << head + "t 3 a\nx\xff\x01\nt 1 b\n2\n" << Map{{unreadable("a"), QByteArray("x\xff\x01")}, {"b", u"2"_qs}};
    QTest::newRow("overlong UTF-8") << head + "t 2 a\n\xc0\xaf\n" << Map{{unreadable("a"), QByteArray("\xc0\xaf")}};
    // A key seen a second time keeps its first value; the later one is set aside.
    QTest::newRow("second entry of a key")
        << head + "t 1 a\n1\nb 1 a\n2\n" << Map{{"a", u"1"_qs}, {unreadable("a"), QByteArray("2")}};
    // When an entry's header line can't be read, as with a count past the end, a sign or leading
    // zero, a huge count or an unknown kind, the rest of the file from that entry on is set aside
    // whole under fileKey.
    QTest::newRow("count past the end") << head + "t 1 a\n1\nt 99 b\nxy\n"
                                        << Map{{"a", u"1"_qs}, {unreadable(file), QByteArray("t 99 b\nxy\n")}};
    QTest::newRow("no closing line feed") << head + "b 2 a\nxyz" << Map{{unreadable(file), QByteArray("b 2 a\nxyz")}};
    QTest::newRow("count with a leading zero") << head + "t 01 a\n1\n" << Map{{unreadable(file), QByteArray("t 01 a\n1\n")}};
    QTest::newRow("count with a sign") << head + "t +1 a\n1\n" << Map{{unreadable(file), QByteArray("t +1 a\n1\n")}};
    QTest::newRow("negative count") << head + "t -1 a\n1\n" << Map{{unreadable(file), QByteArray("t -1 a\n1\n")}};
    QTest::newRow("huge count") << head + "t 99999999999999999999 a\n" << Map{{unreadable(file), QByteArray("t 99999999999999999999 a\n")}};
    QTest::newRow("unknown kind") << head + "v 1 a\n1\n" << Map{{unreadable(file), QByteArray("v 1 a\n1\n")}};
    QTest::newRow("header without a line end") << head + "t 1 a" << Map{{unreadable(file), QByteArray("t 1 a")}};
    // A badly escaped key still has a readable count, so only its own entry is set aside and b
    // after it still reads.
    QTest::newRow("key badly escaped")
        << head + "t 1 a%G1\n1\nt 1 b\n2\n" << Map{{unreadable(file), QByteArray("t 1 a%G1\n1\n")}, {"b", u"2"_qs}};
    QTest::newRow("key with a raw blank") << head + "t 1 a b\n1\n" << Map{{unreadable(file), QByteArray("t 1 a b\n1\n")}};
    QTest::newRow("key that is not UTF-8") << head + "t 1 %FF\n1\n" << Map{{unreadable(file), QByteArray("t 1 %FF\n1\n")}};
    QTest::newRow("empty key") << head + "t 1 \n1\n" << Map{{unreadable(file), QByteArray("t 1 \n1\n")}};
    // A file without the version 1 header, a later version included, is set aside whole.
    QTest::newRow("another format") << QByteArray("[General]\nA=1\n") << Map{{unreadable(file), QByteArray("[General]\nA=1\n")}};
    QTest::newRow("a later version") << QByteArray("Corvane preferences 2\n") << Map{{unreadable(file), QByteArray("Corvane preferences 2\n")}};
    // A zero count gives an empty value, and %25%0A decodes to "%\n".
    QTest::newRow("escaped key") << head + "b 0 %25%0A\n\n" << Map{{"%\n", QByteArray("")}};
}

void TestPreferences::unreadablePartsAreSetAside()
{
    QFETCH(QByteArray, file);
    QFETCH(Map, values);
    const Map decoded = PreferencesFormat::decode(file, someSecond);
    QCOMPARE(decoded, values);
    // Decoded values are only ever text or bytes, whatever the file held.
    for (const QVariant &value : decoded)
        QVERIFY(value.typeId() == QMetaType::QString || value.typeId() == QMetaType::QByteArray);
    // What was read is written so that it reads back the same.
    QCOMPARE(PreferencesFormat::decode(PreferencesFormat::encode(decoded), someSecond + 1), decoded);
}

void TestPreferences::brokenFileLosesNothing()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Sonvale.prefs");
    // Count 9999 runs past the end of the file, so this entry can't be framed, while the one
    // before it reads.
    const QByteArray tail = "t 9999 Corvane.Sites.v1\n[{\"name\"";
    QVERIFY(writeAll(path, "Corvane preferences 1\nt 1 Corvane.AcceptedTermsVersion\n1\n" + tail));
    // The set-aside happens while the constructor reads the file, at a second that before and
    // after bracket.
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    SettingsUserDefaults defaults(path);
    const qint64 after = QDateTime::currentSecsSinceEpoch();
    QCOMPARE(defaults.value("Corvane.AcceptedTermsVersion"), QVariant(u"1"_qs));
    const QString aside = setAsideName(defaults, PreferencesFormat::fileKey, before, after);
    QVERIFY(!aside.isEmpty());
    QCOMPARE(defaults.value(aside), QVariant(tail));

    // The next write keeps the set-aside bytes in the file.
    QVERIFY(defaults.setValue("Corvane.Discover.interface", u"en5"_qs));
    const Map written = PreferencesFormat::decode(readAll(path), someSecond);
    QCOMPARE(written.value(aside), QVariant(tail));
    // Three entries: the terms version, the set-aside tail and the new interface.
    QCOMPARE(written.size(), 3);
}

void TestPreferences::setAsideNamesNeverCollide()
{
    QSet<QString> taken{"k.unreadable-5", "k.unreadable-5-2"};
    const auto isTaken = [&](const QString &name) { return taken.contains(name); };
    // 5 and 5-2 are taken, so the next free name is 5-3; at 6 nothing is taken and no suffix is
    // added.
    QCOMPARE(platform::setAsideKey("k", 5, isTaken), "k.unreadable-5-3");
    QCOMPARE(platform::setAsideKey("k", 6, isTaken), "k.unreadable-6");
}

void TestPreferences::failedWriteIsReportedAndTheNextOneWorks()
{
    // A file size limit makes writes fail as a full disk does, even for root.
    QTemporaryDir dir;
    const QString path = dir.filePath("Sonvale.prefs");
    SettingsUserDefaults defaults(path);
    QVERIFY(defaults.setValue("a", u"1"_qs));
    const QByteArray written = readAll(path);

    const QByteArray big(4096, 'x');
    rlimit saved{};
    // The current limits are saved so they can be put back after the failing write.
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Past the limit the kernel sends SIGXFSZ, which would end the test process; while it is
    // ignored, the write fails with an error instead.
    const auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // 1024 bytes is less than the 4096-byte value, so writing the file with "b" in it must fail.
    small.rlim_cur = 1024;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool stored = defaults.setValue("b", big);
    // Limit and handler are restored before any check, since a failing QVERIFY returns from the
    // slot.
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, oldHandler);
    QVERIFY(!stored);
    // The earlier file is still there byte for byte, so a failed write leaves no half-written
    // file.
    QCOMPARE(readAll(path), written); // the old file stays
    QCOMPARE(defaults.value("b"), QVariant(big)); // kept for this run

    QVERIFY(defaults.setValue("c", u"3"_qs));
    // The value whose write failed is written with the next one.
    QCOMPARE(PreferencesFormat::decode(readAll(path), someSecond),
             (Map{{"a", u"1"_qs}, {"b", big}, {"c", u"3"_qs}}));
}

void TestPreferences::iniValuesReadAsQtReadThem_data()
{
    QTest::addColumn<QByteArray>("raw");
    // Each raw text becomes one row, named by the text itself, covering escapes, quotes, comments,
    // line continuation, @-prefixed types and raw UTF-8.
    for (const char *raw : {
             "plain", "  blanks around  ", "\"  quoted blanks  \"", "\"quoted, with comma; and = sign\"",
             "a\\x41b", "\\x", "\\0", "\\0007", "a\\tb\\n", "esc\\ ape", "tail\\", "tail  \\", "\\\"x\\\"",
             "\"a\"  b  ", "\"a\"b\"c\"", "x\\y", "a\\\n b", "\"multi\nline\"", "@@at", "@plain",
             "@ByteArray(\\0\\x1\\xff)", "@ByteArray(abc)", "@ByteArray(\xc3\xa9)", "@String(a\\0b)",
             "raw UTF-8 \xc3\xa9\xe2\x80\xa8", "before;comment", "trailing tab\t", "\\x41\\x42  ",
             "@Invalid()", "\"\"", "", "a=b=c", "\\u1234", "\"unclosed", "\\x1f\\x0", "%41"}) {
        QTest::newRow(raw) << QByteArray(raw);
    }
}

void TestPreferences::iniValuesReadAsQtReadThem()
{
    QFETCH(QByteArray, raw);
    QTemporaryDir dir;
    const QString ini = dir.filePath("Sonvale.ini");
    QVERIFY(writeAll(ini, "[General]\nK=" + raw + "\n"));
    // Qt's own reading of the line is the reference.
    const QVariant qt = QSettings(ini, QSettings::IniFormat).value("K");
    const Map ours = platform::readLegacyIni(readAll(ini), someSecond);
    // There are three outcomes. Where Qt gives text or bytes, ours must match in value and type.
    // Where Qt gives another kind, the raw bytes after "K=" are set aside. Where Qt gives nothing,
    // ours holds nothing.
    if (qt.typeId() == QMetaType::QString || qt.typeId() == QMetaType::QByteArray) {
        QCOMPARE(ours.value("K"), qt);
        QCOMPARE(ours.value("K").typeId(), qt.typeId());
        QCOMPARE(ours.size(), 1);
    } else if (qt.isValid()) {
        // Not text: the line's own bytes are set aside.
        QCOMPARE(ours, (Map{{unreadable("K"), QVariant(raw)}}));
    } else {
        QVERIFY(ours.isEmpty());
    }
}

void TestPreferences::iniFileIsReadOnce()
{
    QTemporaryDir dir;
    const QString ini = dir.filePath("Sonvale.ini");
    // Eight bytes, among them a NUL, a quote, 0xFF and ini separators; the length is given because
    // of the NUL.
    const QByteArray bytes("\x00\x01\"\xff,=;", 8);
    {
        // The block ends before the file is read, so everything set here is written out.
        QSettings qt(ini, QSettings::IniFormat);
        qt.setValue("Corvane.AcceptedTermsVersion", u"1"_qs);
        qt.setValue("Corvane.Sites.v1", bytes);
        // Qt writes true as text, so it reads back as "true".
        qt.setValue("Corvane.Discover.userSelected", true);
        qt.setValue("Text", u"@at, \"quoted\" é"_qs);
        qt.setValue("Group/Key", u"grouped"_qs);
    }
    // Values Qt would read as something other than text or bytes: a rectangle, a list split at the
    // comma, JSON containing commas, and a shallow nested variant.
    const QByteArray lines = "Rect=@Rect(1 2 3 4)\n"
                             "List=a, b\n"
                             "Json=[{\"name\":\"Hall\"},{\"name\":\"Lobby\"}]\n"
                             "Small=" + fakes::nestedVariantIniValue(3) + "\n";
    // The lines go right after the [General] header so they belong to that group.
    QByteArray file = readAll(ini);
    file.replace("[General]\n", "[General]\n" + lines);
    QVERIFY(writeAll(ini, file));
    // Taken after the edit, so the comparison below covers only what the constructor does.
    const QByteArray iniBefore = readAll(ini);

    const QString prefs = dir.filePath("Sonvale.prefs");
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    // The second argument is the old ini file, which is read because the preferences file doesn't
    // exist yet.
    SettingsUserDefaults defaults(prefs, ini);
    const qint64 after = QDateTime::currentSecsSinceEpoch();
    QCOMPARE(defaults.value("Corvane.AcceptedTermsVersion"), QVariant(u"1"_qs));
    QCOMPARE(defaults.value("Corvane.Sites.v1"), QVariant(bytes));
    QCOMPARE(defaults.value("Corvane.Discover.userSelected"), QVariant(u"true"_qs));
    QCOMPARE(defaults.value("Text"), QVariant(u"@at, \"quoted\" é"_qs));
    // "Group/Key" keeps its slash as one flat key.
    QCOMPARE(defaults.value("Group/Key"), QVariant(u"grouped"_qs));
    // Whatever Qt would have made something else of is set aside as written.
    for (const QByteArray &line : lines.split('\n')) {
        if (line.isEmpty())
            continue;
        // The key is the text before the first '=', and the set-aside value must be the exact
        // bytes after it.
        const QString key = QString::fromLatin1(line.left(line.indexOf('=')));
        QVERIFY2(!defaults.contains(key), qPrintable(key));
        const QString aside = setAsideName(defaults, key, before, after);
        QVERIFY2(!aside.isEmpty(), qPrintable(key));
        QCOMPARE(defaults.value(aside), QVariant(line.mid(line.indexOf('=') + 1)));
    }
    // Reading the ini file creates the preferences file.
    QVERIFY(QFile::exists(prefs));
    QCOMPARE(readAll(ini), iniBefore); // left as it was

    // Once the file exists, the ini file is never read again.
    QVERIFY(writeAll(ini, "[General]\nCorvane.AcceptedTermsVersion=2\nNew=1\n"));
    // With the preferences file present, the changed ini file is ignored: the old terms version
    // stays and New is absent.
    SettingsUserDefaults again(prefs, ini);
    QCOMPARE(again.value("Corvane.AcceptedTermsVersion"), QVariant(u"1"_qs));
    QVERIFY(!again.contains("New"));
}

void TestPreferences::nestedVariantInIniIsSetAside()
{
    QTemporaryDir dir;
    const QString ini = dir.filePath("Sonvale.ini");
    // 30000 levels deep; the value is set aside without being parsed, and the next line still
    // reads.
    const QByteArray deep = fakes::nestedVariantIniValue(30000);
    QVERIFY(writeAll(ini, "[General]\nAny.Key=" + deep + "\nCorvane.Discover.interface=en5\n"));
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    SettingsUserDefaults defaults(dir.filePath("Sonvale.prefs"), ini);
    const qint64 after = QDateTime::currentSecsSinceEpoch();
    QCOMPARE(defaults.value("Corvane.Discover.interface"), QVariant(u"en5"_qs));
    QVERIFY(!defaults.contains("Any.Key"));
    QCOMPARE(defaults.value(setAsideName(defaults, "Any.Key", before, after)), QVariant(deep));
}

void TestPreferences::nestedVariantCrashesQtsOwnReader()
{
    // The file of the test above is a real danger: Qt's own reader dies on
    // it (in a child process, without a core file).
    QTemporaryDir dir;
    const QString ini = dir.filePath("Sonvale.ini");
    QVERIFY(writeAll(ini, "[General]\nAny.Key=" + fakes::nestedVariantIniValue(30000) + "\nOther=1\n"));
    // The child runs this same binary with an option that main handles, so the crash can't take
    // the test runner down.
    QProcess child;
    child.setChildProcessModifier([] {
        // A core size limit of 0 keeps the crash from writing a core file.
        const rlimit none{0, 0};
        setrlimit(RLIMIT_CORE, &none);
    });
    child.start(QCoreApplication::applicationFilePath(), {"--read-with-qsettings", ini});
    QVERIFY(child.waitForFinished(60000));
    // A Qt that reads the value without crashing makes this case a skip, not a failure.
    if (child.exitStatus() == QProcess::NormalExit)
        QSKIP("This Qt reads the nested value without crashing");
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);
}

void TestPreferences::fixtureFiles()
{
    // The ini file Qt wrote for the old defaults reads into what the
    // preferences fixture holds (which has one more, hand-made, entry).
    const QByteArray ini = readAll(SONVALE_FIXTURES "/platform/legacy-defaults.ini");
    const QByteArray prefs = readAll(SONVALE_FIXTURES "/platform/defaults.prefs");
    QVERIFY(!ini.isEmpty() && !prefs.isEmpty());
    Map expected = PreferencesFormat::decode(prefs, someSecond);
    // take removes the hand-made entry that the ini file lacks, after checking its value.
    QCOMPARE(expected.take(u"Zoë note"_qs), QVariant(u"Zoë\nsecond line\n"_qs));
    QCOMPARE(expected.value("Corvane.Discover.userSelected"), QVariant(u"true"_qs));
    QCOMPARE(platform::readLegacyIni(ini, someSecond), expected);
    // Encoding what was decoded gives the fixture back byte for byte, so the fixture is in exactly
    // the form encode writes.
    QCOMPARE(PreferencesFormat::encode(PreferencesFormat::decode(prefs, someSecond)), prefs);
}

int main(int argc, char **argv)
{
    // Child mode for nestedVariantCrashesQtsOwnReader: it reads the file with QSettings and exits
    // 0 only if "Other" reads as "1". It is handled before QCoreApplication exists and before any
    // test runs.
    if (argc == 3 && QByteArray(argv[1]) == "--read-with-qsettings") {
        QSettings settings(QString::fromLocal8Bit(argv[2]), QSettings::IniFormat);
        return settings.value("Other").toString() == QLatin1String("1") ? 0 : 1;
    }
    // Without that option the slots run as usual.
    QCoreApplication app(argc, argv);
    TestPreferences test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_preferences.moc"
