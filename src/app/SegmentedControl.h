#pragma once

#include <QFrame>
#include <QStringList>

class QButtonGroup;

// A row of mutually exclusive segments, one of which is always chosen.
class SegmentedControl : public QFrame {
    Q_OBJECT
public:
    explicit SegmentedControl(const QStringList &labels, QWidget *parent = nullptr);

    int currentIndex() const;
    void setCurrentIndex(int index);
    QStringList labels() const { return m_labels; }
    // A segment's text, for titles that carry a count.
    void setLabel(int index, const QString &label);

signals:
    // Only on a choice by the user.
    void activated(int index);

private:
    QStringList m_labels;
    QButtonGroup *m_group;
};
