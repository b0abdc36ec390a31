/*
 * Builds the main window around a ContentView. A View menu toggles the sidebar and a Help menu
 * sends feedback, and the terms gate is deferred until the window is on screen. run creates the
 * application, names it, applies the theme and shows the window, then blocks in the event loop
 * until the application quits.
 */
#include "CorvaneApp.h"

#include "AppTheme.h"
#include "Feedback.h"
#include "Sidebar.h"

#include <QAction>
#include <QApplication>
#include <QMenuBar>
#include <QTimer>

MainWindow::MainWindow(ContentView::Environment environment, QWidget *parent)
    : QMainWindow(parent), m_content(new ContentView(std::move(environment), this))
{
    setWindowTitle(QStringLiteral("Sonvale"));
    setCentralWidget(m_content);
    setMinimumSize(920, 620);
    resize(1180, 760);

    QMenu *view = menuBar()->addMenu(tr("View"));
    QAction *toggleSidebar = view->addAction(tr("Toggle Sidebar"));
    // On macOS Qt maps CTRL to the Command key and META to the Control key, so this shortcut is
    // Control-Command-S.
    toggleSidebar->setShortcut(QKeySequence(Qt::CTRL | Qt::META | Qt::Key_S));
    connect(toggleSidebar, &QAction::triggered, this,
            [this] { m_content->sidebar()->setVisible(!m_content->sidebar()->isVisible()); });

    QMenu *help = menuBar()->addMenu(tr("Help"));
    help->setObjectName(QStringLiteral("helpMenu"));
    QAction *feedback = help->addAction(QStringLiteral("Send Feedback…"));
    connect(feedback, &QAction::triggered, this, [] { Feedback::send(); });
    // The menu item and the content view's request both reach the same mail sender, so feedback
    // has one path.
    connect(m_content, &ContentView::feedbackRequested, this, [] { Feedback::send(); });
}

void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Present the gate once the window is up, so the sheet sits over it.
    QTimer::singleShot(0, m_content, &ContentView::presentTermsGateIfNeeded);
}

namespace CorvaneApp {

int run(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Sonvale"));
    QApplication::setOrganizationName(QStringLiteral("Corvane"));
    AppTheme::apply();
    // The window lives on this stack frame, so it stays alive through app.exec() and is destroyed
    // before app.
    MainWindow window;
    window.show();
    return app.exec();
}

} // namespace CorvaneApp
