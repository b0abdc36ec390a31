/*
 * Builds a padded card with a header row (muted icon, muted medium-weight title, status dot pushed
 * to the trailing edge) and one optional content widget below it. The getters and setters read and
 * write those child widgets directly, so the card keeps no separate copy of title, icon or colour.
 * Content always goes through setContent, and the constructor uses it too.
 */
#include "StatusCard.h"

#include "AppTheme.h"
#include "StatusDot.h"
#include "SymbolLabel.h"
#include "Symbols.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

StatusCard::StatusCard(const QString &title, const QString &icon, const QColor &statusColor,
                       QWidget *content, QWidget *parent)
    : CardSurface(false, parent)
{
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(14, 14, 14, 14);
    m_layout->setSpacing(10);

    auto *header = new QHBoxLayout;
    header->setSpacing(6);
    m_icon = new SymbolLabel(icon, 14, AppTheme::muted(), this);
    m_title = new QLabel(title, this);
    m_title->setTextFormat(Qt::PlainText);
    m_title->setFont(AppTheme::font(13, QFont::Medium));
    m_title->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::css(AppTheme::muted())));
    m_dot = new StatusDot(statusColor, 7, this);
    header->addWidget(m_icon);
    header->addWidget(m_title);
    header->addStretch(1);
    header->addWidget(m_dot);
    m_layout->addLayout(header);

    // Expanding horizontally lets the card fill the width it is given, while its height follows
    // the header and content.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    if (content)
        setContent(content);
}

QString StatusCard::title() const
{
    return m_title->text();
}

void StatusCard::setTitle(const QString &title)
{
    m_title->setText(title);
}

QString StatusCard::icon() const
{
    return m_icon->symbol();
}

void StatusCard::setIcon(const QString &icon)
{
    m_icon->setSymbol(icon);
}

QColor StatusCard::statusColor() const
{
    return m_dot->colour();
}

void StatusCard::setStatusColor(const QColor &colour)
{
    m_dot->setColour(colour);
}

void StatusCard::setContent(QWidget *content)
{
    // Replacing content takes the old widget out of the layout and schedules its deletion, so the
    // card owns every widget handed to it; passing null only clears the slot.
    if (m_content) {
        m_layout->removeWidget(m_content);
        m_content->deleteLater();
    }
    m_content = content;
    if (content)
        m_layout->addWidget(content);
}
