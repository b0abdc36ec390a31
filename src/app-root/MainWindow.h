#pragma once

#include "AppEnvironment.h"

#include <QMainWindow>

class ContentView;

// The one window: the root view with its menus.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(AppEnvironment environment = AppEnvironment::forThisMachine(), QWidget *parent = nullptr);
    ContentView *contentView() const { return m_content; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void sendFeedback();

    ContentView *m_content;
};
