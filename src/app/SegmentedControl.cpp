/*
 * Builds a row of checkable push buttons in an exclusive button group, where each button's id is
 * its index and the first starts checked. Only the group's click signal is forwarded as activated,
 * so setCurrentIndex never emits it. m_labels mirrors the button texts.
 */
#include "SegmentedControl.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPushButton>

SegmentedControl::SegmentedControl(const QStringList &labels, QWidget *parent)
    : QFrame(parent), m_labels(labels), m_group(new QButtonGroup(this))
{
    setObjectName(QStringLiteral("segmentedControl"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    for (int i = 0; i < labels.size(); ++i) {
        auto *segment = new QPushButton(labels[i], this);
        segment->setCheckable(true);
        segment->setAutoDefault(false);
        segment->setProperty("segment", true);
        // Tab focus only, so a mouse click does not move keyboard focus to the segment.
        segment->setFocusPolicy(Qt::TabFocus);
        m_group->addButton(segment, i);
        layout->addWidget(segment);
    }
    // With no labels nothing is checked, and currentIndex then returns -1.
    if (!labels.isEmpty())
        m_group->button(0)->setChecked(true);
    connect(m_group, &QButtonGroup::idClicked, this, &SegmentedControl::activated);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

int SegmentedControl::currentIndex() const
{
    return m_group->checkedId();
}

void SegmentedControl::setCurrentIndex(int index)
{
    // An index without a button, such as -1 or one past the end, is ignored.
    if (QAbstractButton *segment = m_group->button(index))
        segment->setChecked(true);
}

void SegmentedControl::setLabel(int index, const QString &label)
{
    QAbstractButton *segment = m_group->button(index);
    // Unknown indices and unchanged text return early, which keeps m_labels in step with the
    // button texts.
    if (!segment || m_labels.value(index) == label)
        return;
    // Ids equal list positions, so the index found to have a button is valid in m_labels too.
    m_labels[index] = label;
    segment->setText(label);
}
