/*
 * Shows only a page header built from the title, held at the top by a stretch inside 28-pixel
 * margins.
 */
#include "WorkspacePlaceholder.h"

#include "PageHeader.h"

#include <QVBoxLayout>

WorkspacePlaceholder::WorkspacePlaceholder(const QString &title, QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(28, 28, 28, 28);
    layout->addWidget(new PageHeader(title, QString(), this));
    layout->addStretch(1);
}
