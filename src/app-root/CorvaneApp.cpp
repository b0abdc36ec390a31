/*
 * Sets up the Qt application, gives it its names and theme, shows the main window and runs the
 * event loop until it exits.
 */
#include "CorvaneApp.h"

#include "app/AppTheme.h"
#include "MainWindow.h"

#include <QApplication>

namespace CorvaneApp {

int run(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Sonvale"));
    QApplication::setOrganizationName(QStringLiteral("Corvane"));
    // The theme is applied before the window is built, so every widget is created under the
    // app-wide palette, font and stylesheet.
    AppTheme::apply();
    MainWindow window;
    window.show();
    return app.exec();
}

} // namespace CorvaneApp
