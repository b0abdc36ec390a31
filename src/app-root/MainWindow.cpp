/*
 * Wraps the ContentView in the main window with View and Help menus, and defers the terms gate
 * until the window is shown.
 */
#include "MainWindow.h"

#include "ContentView.h"
#include "app/Feedback.h"
#include "app/Sidebar.h"

#include <QAction>
#include <QMenuBar>
#include <QTimer>

MainWindow::MainWindow(AppEnvironment environment, QWidget *parent)
    : QMainWindow(parent), m_content(new ContentView(std::move(environment), this))
{
    setWindowTitle(QStringLiteral("Sonvale"));
    setCentralWidget(m_content);
    setMinimumSize(920, 620);
    resize(1180, 760);

    QMenu *view = menuBar()->addMenu(tr("View"));
    QAction *toggleSidebar = view->addAction(tr("Toggle Sidebar"));
    toggleSidebar->setShortcut(QKeySequence(Qt::CTRL | Qt::META | Qt::Key_S));
    connect(toggleSidebar, &QAction::triggered, this,
            [this] { m_content->sidebar()->setVisible(!m_content->sidebar()->isVisible()); });

    QMenu *help = menuBar()->addMenu(tr("Help"));
    help->setObjectName(QStringLiteral("helpMenu"));
    QAction *feedback = help->addAction(QStringLiteral("Send Feedback…"));
    connect(feedback, &QAction::triggered, this, &MainWindow::sendFeedback);
    // The Help menu item and the sidebar's feedback request both end in sendFeedback.
    connect(m_content, &ContentView::feedbackRequested, this, &MainWindow::sendFeedback);
}

void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Present the gate once the window is up, so the sheet sits over it.
    QTimer::singleShot(0, m_content, &ContentView::presentTermsGateIfNeeded);
}

void MainWindow::sendFeedback()
{
    const AppEnvironment &environment = m_content->environment();
    // Dereferences systemInfo and urlOpener, so the environment must provide both.
    Feedback::send(*environment.systemInfo, *environment.urlOpener);
}
