#pragma once

#include "app/CardButton.h"

class IconLabel;
class QLabel;

// An Overview tile that sums up another workspace and opens it: its title
// and symbol, a value, a detail line and "Open". The whole tile is the
// button; it is never shown as selected.
class WorkspaceTile : public CardButton {
    Q_OBJECT
public:
    WorkspaceTile(const QString &title, const QString &icon, QWidget *parent = nullptr);

    void setTexts(const QString &value, const QString &detail);
    QString value() const;
    QString detail() const;

private:
    QLabel *m_value;
    QLabel *m_detail;
};
