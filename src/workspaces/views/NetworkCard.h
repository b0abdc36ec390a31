#pragma once

#include "app/CardButton.h"

class QLabel;
class StatusDot;
class SymbolLabel;

// One of the Overview's three selectable connection cards: a heading row
// (symbol, title, a dot that is green while the card is active) over three
// lines of text. Its height is fixed; long lines are cut, never wrapped.
class NetworkCard : public CardButton {
    Q_OBJECT
public:
    NetworkCard(const QString &title, const QString &icon, bool monospacedSecondLine, QWidget *parent = nullptr);

    QString title() const { return m_title; }
    bool isActive() const { return m_active; }
    void setActive(bool active);
    void setLines(const QString &first, const QString &second, const QString &third);
    QStringList lines() const;

private:
    QString m_title;
    bool m_active = false;
    StatusDot *m_dot;
    QLabel *m_lines[3];
};
