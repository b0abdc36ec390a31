#pragma once

#include <QWidget>

// A workspace that is not built yet: its page header with the section title.
class WorkspacePlaceholder : public QWidget {
    Q_OBJECT
public:
    explicit WorkspacePlaceholder(const QString &title, QWidget *parent = nullptr);
};
