/*
 * Builds a workspace title block, with a large demi-bold title above a smaller muted subtitle.
 * Both are plain text and left aligned, and the subtitle is hidden when it is empty.
 */
#include "PageHeader.h"

#include "AppTheme.h"

#include <QLabel>
#include <QVBoxLayout>

PageHeader::PageHeader(const QString &title, const QString &subtitle, QWidget *parent)
    : QWidget(parent), m_title(new QLabel(title, this)), m_subtitle(new QLabel(subtitle, this))
{
    m_title->setObjectName(QStringLiteral("pageTitle"));
    m_title->setFont(AppTheme::font(22, QFont::DemiBold));
    m_title->setTextFormat(Qt::PlainText);
    m_subtitle->setObjectName(QStringLiteral("pageSubtitle"));
    m_subtitle->setFont(AppTheme::font(12));
    m_subtitle->setTextFormat(Qt::PlainText);
    // The muted colour is read once here and fixed into the stylesheet.
    m_subtitle->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::css(AppTheme::muted())));
    // A hidden subtitle drops out of the layout, so no 4-pixel gap is left under the title.
    m_subtitle->setVisible(!subtitle.isEmpty());

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(m_title, 0, Qt::AlignLeft);
    layout->addWidget(m_subtitle, 0, Qt::AlignLeft);
    // A fixed vertical policy keeps the header at its own height while the page content takes the
    // rest.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QString PageHeader::title() const
{
    return m_title->text();
}

QString PageHeader::subtitle() const
{
    return m_subtitle->text();
}
