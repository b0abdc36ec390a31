/*
 * Builds a captioned single-line field, with a muted caption stacked over a monospaced line edit
 * at the spacing the caller chooses. Each text change is forwarded as textEdited.
 */
#include "FormField.h"

#include "AppTheme.h"
#include "Labels.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

FormField::FormField(const QString &title, const QString &placeholder, int spacing, QWidget *parent)
    : QWidget(parent)
{
    m_title = plainLabel(title, AppTheme::captionFont(), QStringLiteral("muted"), this);
    m_edit = new QLineEdit(this);
    m_edit->setPlaceholderText(placeholder);
    m_edit->setFont(AppTheme::monospacedFont(13));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    layout->addWidget(m_title);
    layout->addWidget(m_edit);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // textChanged also fires for programmatic setText, so textEdited is not limited to typing.
    connect(m_edit, &QLineEdit::textChanged, this, &FormField::textEdited);
}

QString FormField::title() const
{
    return m_title->text();
}

QString FormField::text() const
{
    return m_edit->text();
}

void FormField::setText(const QString &text)
{
    // Equal text is left alone, so a refresh that brings the same value does not reset the edit.
    if (m_edit->text() != text)
        m_edit->setText(text);
}

void FormField::setLarge(bool large)
{
    // A minimum of 0 lifts the constraint, so the field goes back to its natural height.
    m_edit->setMinimumHeight(large ? 30 : 0);
}
