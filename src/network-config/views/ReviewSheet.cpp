/*
 * Builds a window-modal confirmation dialog around a four-column grid of label, current value,
 * arrow and value after, which subclasses fill through setRows. The grid's widgets are rebuilt
 * only when the number of rows changes; otherwise only their texts change, so fresh readings
 * passed while the sheet is open keep the widgets in place. Apply runs the stored action and
 * leaves closing to it, while Cancel rejects, which emits finished like Escape does.
 */
#include "network-config/views/ReviewSheet.h"

#include "app/AppTheme.h"
#include "app/IconLabel.h"
#include "app/Labels.h"
#include "app/SymbolLabel.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

ReviewSheet::ReviewSheet(const Look &look, std::function<void()> apply, QWidget *parent)
    : QDialog(parent), m_applyAction(std::move(apply)), m_labelWidth(look.labelWidth)
{
    // Window modality blocks only the parent window, not the rest of the application.
    setWindowModality(Qt::WindowModal);
    setModal(true);
    setWindowTitle(look.title);
    // The width is fixed, so setRows can grow the sheet only in height through adjustSize.
    setFixedWidth(540);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(look.spacing);

    auto *title = new IconLabel(QStringLiteral("lock.shield"), look.title, AppTheme::title2Font(), this);
    title->setObjectName(QStringLiteral("sheetTitle"));
    layout->addWidget(title);

    QLabel *explanation = plainLabel(look.explanation, AppTheme::bodyFont(), QStringLiteral("muted"), this);
    explanation->setObjectName(QStringLiteral("explanation"));
    explanation->setWordWrap(true);
    layout->addWidget(explanation);

    auto *box = new QFrame(this);
    box->setObjectName(QStringLiteral("comparison"));
    box->setProperty("surface", QStringLiteral("reviewBox"));
    m_grid = new QGridLayout(box);
    m_grid->setContentsMargins(16, 16, 16, 16);
    m_grid->setVerticalSpacing(look.rowSpacing);
    m_grid->setHorizontalSpacing(8);
    // Column 0 holds the label, column 2 the arrow, and columns 1 and 3 the two values.
    m_grid->setColumnMinimumWidth(0, look.labelWidth);
    // The two value columns share what the label and the arrow leave.
    m_grid->setColumnStretch(1, 1);
    m_grid->setColumnStretch(3, 1);
    layout->addWidget(box);

    auto *buttons = new QHBoxLayout;
    m_cancel = new QPushButton(tr("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    m_cancel->setAutoDefault(false);
    m_apply = new QPushButton(look.applyTitle, this);
    m_apply->setObjectName(QStringLiteral("applyButton"));
    m_apply->setProperty("prominent", true);
    if (!look.tint.isEmpty())
        m_apply->setProperty("tint", look.tint);
    // A button that changes the network is never taken by Return.
    m_apply->setAutoDefault(false);
    m_apply->setDefault(false);
    // Fixed size policies keep both buttons at their natural width, pushed apart by the stretch.
    m_cancel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_apply->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    buttons->addWidget(m_cancel);
    buttons->addStretch(1);
    buttons->addWidget(m_apply);
    layout->addLayout(buttons);

    // reject() ends the dialog with finished, the same path Escape takes.
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_apply, &QPushButton::clicked, this, [this] {
        // An empty action leaves Apply with no effect.
        if (m_applyAction)
            m_applyAction();
    });
}

void ReviewSheet::setRows(const QList<ComparisonRow> &rows)
{
    // The empty-cell test lets the first call build the grid even when the rows equal the empty
    // initial list.
    if (rows == m_rows && !m_cells.isEmpty())
        return;
    if (rows.size() != m_rows.size() || m_cells.isEmpty()) {
        m_cells.clear();
        // Each layout item and its widget are deleted until the grid is empty, arrows included.
        while (QLayoutItem *item = m_grid->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        QWidget *box = m_grid->parentWidget();
        for (int row = 0; row < rows.size(); ++row) {
            QLabel *label = plainLabel(QString(), AppTheme::calloutFont(), QStringLiteral("muted"), box);
            label->setFixedWidth(m_labelWidth);
            QLabel *current = plainLabel(QString(), AppTheme::calloutFont(), QString(), box);
            current->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            current->setWordWrap(true);
            auto *arrow = new SymbolLabel(QStringLiteral("arrow.right"), 13, AppTheme::muted(), box);
            QLabel *after = plainLabel(QString(), AppTheme::calloutFont(), QString(), box);
            after->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            after->setWordWrap(true);
            m_grid->addWidget(label, row, 0);
            m_grid->addWidget(current, row, 1);
            m_grid->addWidget(arrow, row, 2);
            m_grid->addWidget(after, row, 3);
            // The arrow is not stored, so row r's label, current and after cells sit at 3r, 3r + 1
            // and 3r + 2.
            m_cells << label << current << after;
        }
    }
    for (int row = 0; row < rows.size(); ++row) {
        m_cells[row * 3]->setText(rows[row].label);
        m_cells[row * 3 + 1]->setText(rows[row].current);
        m_cells[row * 3 + 2]->setText(rows[row].after);
    }
    m_rows = rows;
    // Lets the sheet's height follow the row texts, some of which wrap.
    adjustSize();
}
