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

} // namespace

class ScreenshotTest : public QObject {
    Q_OBJECT
private slots:
    void everySection();
    void termsSheets();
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
        QCOMPARE(header->title(), AppSections::title(section));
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

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    AppTheme::apply();
    ScreenshotTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_screenshots.moc"
