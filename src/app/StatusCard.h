#pragma once

#include "CardSurface.h"

#include <QColor>

class QLabel;
class QVBoxLayout;
class StatusDot;
class SymbolLabel;

// The standard card: an icon-and-title header with a status dot at the
// trailing edge, then the caller's content; padded 14 and full width.
class StatusCard : public CardSurface {
    Q_OBJECT
public:
    StatusCard(const QString &title, const QString &icon, const QColor &statusColor,
               QWidget *content = nullptr, QWidget *parent = nullptr);

    QString title() const;
    void setTitle(const QString &title);
    QString icon() const;
    void setIcon(const QString &icon);
    QColor statusColor() const;
    void setStatusColor(const QColor &colour);
    void setContent(QWidget *content);
    QWidget *content() const { return m_content; }

private:
    QLabel *m_title;
    SymbolLabel *m_icon;
    StatusDot *m_dot;
    QVBoxLayout *m_layout;
    QWidget *m_content = nullptr;
};
