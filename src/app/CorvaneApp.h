#pragma once

#include "ContentView.h"

#include <QMainWindow>

// The one window: the root view with its menus.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(ContentView::Environment environment = ContentView::Environment(), QWidget *parent = nullptr);
    ContentView *contentView() const { return m_content; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    ContentView *m_content;
};

// Application entry: sets up the theme and opens the window.
namespace CorvaneApp {
int run(int argc, char **argv);
}
