// Renders the window on every section and the terms sheet in both modes
// into PNG files under the build folder, so people can see what the app shows.

#include "MemoryUserDefaults.h"
#include "app/AppTheme.h"
#include "app/ContentView.h"
#include "app/MainWindow.h"
#include "app/PageHeader.h"
#include "app/TermsAgreementSheet.h"

#include "FakeAppEnvironment.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>


namespace {

QString outputFolder()
{
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
    QDir().mkpath(folder);
    return folder;
}

QString fileName(const QString &title)
{
    QString name = title.toLower();
    name.replace(QLatin1Char('&'), QLatin1String("and"));
    name.replace(QLatin1Char(' '), QLatin1Char('-'));
    return name;
}

AppEnvironment sampleEnvironment(bool termsAccepted)
{
    fakes::FakeNetworkState state;
    state.setHardwarePorts("Hardware Port: Ethernet\nDevice: en5\n\nHardware Port: Wi-Fi\nDevice: en0\n");
    state.addInterface("en5", "192.0.2.24");
    state.addInterface("en0", "198.51.100.7");
    state.setPrimary("en5", "192.0.2.1");
    state.wifi->names.insert("en0", "Venue AV");

    auto defaults = std::make_shared<fakes::MemoryUserDefaults>();
    if (termsAccepted)
        defaults->setValue(QStringLiteral("Corvane.AcceptedTermsVersion"), QStringLiteral("1"));
    return fakes::appEnvironment(state, defaults);
}

// Whether every pixel of the area has one colour (nothing was drawn there).
bool isBlank(const QImage &image, const QRect &area)
{
    const QRect r = area.intersected(image.rect());
    if (r.isEmpty())
        return true;
    const QRgb first = image.pixel(r.topLeft());
    for (int y = r.top(); y <= r.bottom(); y += 2) {
        for (int x = r.left(); x <= r.right(); x += 2) {
            if (image.pixel(x, y) != first)
                return false;
        }
    }
    return true;
}

// The page title, where it is not the section's own.
QString pageTitle(AppSection section)
{
    return section == AppSection::deviceMonitor ? QStringLiteral("Ping & Trace Route") : AppSections::title(section);
}

} // namespace

class ScreenshotTest : public QObject {
    Q_OBJECT
private slots:
    void everySection();
    void termsSheets();
    void pingAndTrace();
};

void ScreenshotTest::everySection()
{
    MainWindow window(sampleEnvironment(true));
    window.resize(1180, 760);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    for (AppSection section : AppSections::allCases()) {
        window.contentView()->navigate(section);
        QApplication::processEvents();
        // The page shown is this section's, under its own header.
        QWidget *page = window.contentView()->workspace();
        QVERIFY(page && page->isVisible());
        const PageHeader *header = page->findChild<PageHeader *>();
        QVERIFY2(header && header->isVisible(), qPrintable(AppSections::title(section)));
        QCOMPARE(header->title(), pageTitle(section));
        const QImage image = window.grab().toImage();
        QVERIFY(!isBlank(image, page->geometry().translated(page->mapTo(&window, QPoint()) - page->pos())));
        const QString path = outputFolder() + QLatin1Char('/') + fileName(AppSections::title(section)) + ".png";
        QVERIFY2(image.save(path), qPrintable(path));
    }
}

void ScreenshotTest::termsSheets()
{
    MainWindow window(sampleEnvironment(false));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_VERIFY(window.contentView()->termsSheet());
    QApplication::processEvents();
    QVERIFY(window.contentView()->termsSheet()->grab().save(outputFolder() + "/terms-agreement.png"));
    QVERIFY(window.grab().save(outputFolder() + "/window-behind-terms.png"));

    TermsAgreementSheet readOnly(true, [] {});
    readOnly.show();
    QVERIFY(QTest::qWaitForWindowExposed(&readOnly));
    QVERIFY(readOnly.grab().save(outputFolder() + "/terms-read-only.png"));
}

void ScreenshotTest::pingAndTrace()
{
    fakes::FakeApp app;
    app.machine.addInterface("en5", "192.0.2.24");
    app.machine.setPrimary("en5", "192.0.2.1");
    app.defaults->setValue(QStringLiteral("Corvane.AcceptedTermsVersion"), QStringLiteral("1"));
    MainWindow window(app.environment());
    window.resize(1180, 760);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.contentView()->navigate(AppSection::deviceMonitor);
    QApplication::processEvents();
    QVERIFY(window.grab().save(outputFolder() + "/ping-and-trace-idle.png"));

    // A continuous run with replies, timeouts and an unreachable answer.
    auto *field = window.contentView()->workspace()->findChild<QLineEdit *>(QStringLiteral("targetField"));
    QVERIFY(field);
    field->setText(QStringLiteral("192.0.2.40"));
    QTest::keyClick(field, Qt::Key_Return);
    fakes::FakeStreamingTool *tool = app.streamingTools->last();
    QVERIFY(tool);
    tool->output("PING 192.0.2.40 (192.0.2.40): 56 data bytes\n"
                 "64 bytes from 192.0.2.40: icmp_seq=0 ttl=64 time=1.842 ms\n"
                 "64 bytes from 192.0.2.40: icmp_seq=1 ttl=64 time=2.107 ms\n"
                 "Request timeout for icmp_seq 2\n"
                 "64 bytes from 192.0.2.40: icmp_seq=3 ttl=64 time=14.650 ms\n"
                 "92 bytes from 192.0.2.1: Destination Host Unreachable\n"
                 "Request timeout for icmp_seq 4\n"
                 "64 bytes from 192.0.2.40: icmp_seq=5 ttl=64 time=1.503 ms\n");
    QApplication::processEvents();
    QVERIFY(window.grab().save(outputFolder() + "/ping-and-trace-running.png"));
    tool->exit(0);

    QTest::mouseClick(window.contentView()->workspace()->findChild<QPushButton *>(QStringLiteral("traceRouteButton")),
                      Qt::LeftButton);
    tool = app.streamingTools->last();
    tool->output(" 1  192.0.2.1  0.412 ms  0.318 ms  0.297 ms\n"
                 " 2  198.51.100.1  1.204 ms  1.187 ms  1.093 ms\n"
                 " 3  * * *\n"
                 " 4  203.0.113.9  8.731 ms  8.604 ms  8.522 ms\n"
                 " 5  192.0.2.40  9.015 ms  8.911 ms  8.890 ms\n");
    tool->exit(0);
    QApplication::processEvents();
    QVERIFY(window.grab().save(outputFolder() + "/ping-and-trace-after-trace.png"));
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    AppTheme::apply();
    ScreenshotTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_screenshots.moc"
