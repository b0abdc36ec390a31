/*
 * Builds an Overview tile as a vertical stack inside a CardButton: a muted icon heading, a large
 * value label, a muted detail label and a blue "Open" caption pushed to the bottom by a stretch.
 * setTexts fills the two labels, and value() and detail() read them back.
 */
#include "workspaces/views/WorkspaceTile.h"

#include "app/AppTheme.h"
#include "app/IconLabel.h"
#include "app/Labels.h"

#include <QLabel>
#include <QVBoxLayout>

WorkspaceTile::WorkspaceTile(const QString &title, const QString &icon, QWidget *parent) : CardButton(parent)
{
    setAccessibleName(title);
    // The height is the 105-pixel content area plus the 14-pixel top and bottom margins set below,
    // 133 pixels in all.
    setFixedHeight(105 + 2 * 14);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(14, 14, 14, 14);
    stack->setSpacing(10);

    auto *heading = new IconLabel(icon, title, AppTheme::font(12, QFont::Medium), this);
    heading->setTone(QStringLiteral("muted"));
    stack->addWidget(heading);
    m_value = plainLabel(QString(), AppTheme::font(17, QFont::DemiBold), QString(), this);
    m_value->setObjectName(QStringLiteral("tileValue"));
    // A minimum width of 1 lets a long value shrink its label instead of widening the tile; the
    // detail label gets the same treatment.
    m_value->setMinimumWidth(1);
    stack->addWidget(m_value);
    m_detail = plainLabel(QString(), AppTheme::font(12), QStringLiteral("muted"), this);
    m_detail->setObjectName(QStringLiteral("tileDetail"));
    m_detail->setMinimumWidth(1);
    stack->addWidget(m_detail);
    stack->addStretch(1);
    auto *open = new IconLabel(QStringLiteral("arrow.right"), QStringLiteral("Open"), AppTheme::captionFont(), this);
    open->setTone(QStringLiteral("blue"));
    stack->addWidget(open, 0, Qt::AlignLeft);
}

void WorkspaceTile::setTexts(const QString &value, const QString &detail)
{
    // Both labels are always rewritten together, so passing an empty detail clears the old one.
    setLabelText(m_value, value);
    setLabelText(m_detail, detail);
}

QString WorkspaceTile::value() const
{
    return m_value->text();
}

QString WorkspaceTile::detail() const
{
    return m_detail->text();
}
