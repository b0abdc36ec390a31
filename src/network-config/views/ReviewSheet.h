#pragma once

#include <QDialog>
#include <QList>
#include <QString>

#include <functional>

class QGridLayout;
class QLabel;
class QPushButton;

// One row of a review: the setting, its value now and its value after the change.
struct ComparisonRow {
    QString label;
    QString current;
    QString after;

    bool operator==(const ComparisonRow &) const = default;
};

// The confirmation sheet before a network change: title, explanation, the
// settings now beside the settings after the change (every row with an
// arrow, equal or not), "Cancel" and the apply button. The sheet changes
// nothing itself: Apply only calls the presenter's action, which closes the
// sheet when it goes ahead; Cancel (or Escape) only closes it. Neither
// button is reached by Return.
class ReviewSheet : public QDialog {
    Q_OBJECT
public:
    struct Look {
        QString title;
        QString explanation;
        int spacing = 20;
        int rowSpacing = 12;
        int labelWidth = 100;
        QString applyTitle;
        QString tint; // "" (the accent blue) or "orange"
    };

    QPushButton *applyButton() const { return m_apply; }
    QPushButton *cancelButton() const { return m_cancel; }
    const QList<ComparisonRow> &rows() const { return m_rows; }

protected:
    ReviewSheet(const Look &look, std::function<void()> apply, QWidget *parent);
    void setRows(const QList<ComparisonRow> &rows);

private:
    std::function<void()> m_applyAction;
    QGridLayout *m_grid;
    int m_labelWidth;
    QList<ComparisonRow> m_rows;
    QList<QLabel *> m_cells;
    QPushButton *m_apply;
    QPushButton *m_cancel;
};

// The dash shown for a value that is missing altogether.
inline const QString missingValue = QStringLiteral("\u2014");
