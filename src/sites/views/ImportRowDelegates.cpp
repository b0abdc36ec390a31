/*
 * Paints the rows of the import lists. A table row is a tinted, bordered button whose label wraps
 * to at most two lines. A preview row is a card with a title, a detail line and an optional
 * "Exists" tag. Each sizeHint uses the same fonts, paddings and gap constants as its paint, so the
 * painted text fits the height reserved for it. Hovering shows the full text in a plain tooltip,
 * because painted text may be elided.
 */
#include "ImportRowDelegates.h"

#include "app/AppTheme.h"
#include "app/Labels.h"
#include "sites/ImportListModels.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextDocument>
#include <QTextLayout>

namespace {

// The gap constants leave empty space below each row; the padding constants inset text inside it.
constexpr int tableGap = 5;
constexpr int tablePaddingX = 10;
constexpr int tablePaddingY = 6;
constexpr int previewGap = 6;
constexpr int previewPadding = 9;
constexpr int previewLineGap = 3;

QFont tableFont() { return AppTheme::font(12); }
QFont titleFont() { return AppTheme::font(13, QFont::DemiBold); }
QFont detailFont() { return AppTheme::monospacedFont(10); }
QFont existsFont() { return AppTheme::font(10); }

// The text laid out in the width on at most two lines, the second elided.
QStringList twoLines(const QString &text, const QFont &font, int width)
{
    QStringList lines;
    QTextLayout layout(text, font);
    layout.beginLayout();
    QTextLine first = layout.createLine();
    // Even without a valid first line, one empty entry is returned, so the row still reserves the
    // height of one line.
    if (!first.isValid()) {
        layout.endLayout();
        return {QString()};
    }
    first.setLineWidth(width);
    const int firstLength = first.textLength();
    layout.endLayout();
    lines.append(text.left(firstLength));
    // Only the text after the first line is elided, measured at the full width.
    if (firstLength < text.size()) {
        const QFontMetrics metrics(font);
        lines.append(metrics.elidedText(text.mid(firstLength), Qt::ElideRight, width));
    }
    return lines;
}

void fillRounded(QPainter *painter, const QRectF &rect, qreal radius, const QColor &colour)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    painter->fillPath(path, colour);
}

} // namespace

void ImportTableRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const bool selected = index.data(ImportTableListModel::selectedRole).toBool();
    const QColor tint = selected ? AppTheme::blue() : AppTheme::muted();
    // The bottom gap is cut off first. The half-pixel inset then lets the one-pixel antialiased
    // border fall on whole pixels.
    const QRectF button = QRectF(option.rect.adjusted(0, 0, 0, -tableGap)).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor fill = tint;
    fill.setAlphaF(selected ? 0.22f : 0.10f);
    fillRounded(painter, button, 6, fill);
    QColor edge = tint;
    edge.setAlphaF(0.35f);
    painter->setPen(edge);
    painter->drawRoundedRect(button, 6, 6);

    // Keeps the text inside the button: horizontal padding on both sides, plus the gap and
    // vertical padding at the bottom.
    const QRect text = option.rect.adjusted(tablePaddingX, tablePaddingY, -tablePaddingX, -tableGap - tablePaddingY);
    painter->setFont(tableFont());
    painter->setPen(selected ? AppTheme::blue().lighter(135) : AppTheme::foreground());
    const QStringList lines = twoLines(index.data().toString(), tableFont(), text.width());
    const int lineHeight = QFontMetrics(tableFont()).height();
    for (int i = 0; i < lines.size(); ++i)
        painter->drawText(QRect(text.left(), text.top() + i * lineHeight, text.width(), lineHeight),
                          Qt::AlignLeft | Qt::AlignVCenter, lines[i]);
    painter->restore();
}

QSize ImportTableRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // Wraps at the same width paint uses, with 60 as a floor for a view not yet sized, so both
    // count the same lines. With a line height of 15, two lines give 2 * 15 + 2 * 6 + 5 = 47.
    const int width = std::max(option.rect.width(), 60) - 2 * tablePaddingX;
    const int lines = int(twoLines(index.data().toString(), tableFont(), width).size());
    return QSize(option.rect.width(), lines * QFontMetrics(tableFont()).height() + 2 * tablePaddingY + tableGap);
}

bool ImportTableRowDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &,
                                       const QModelIndex &index)
{
    if (!event || !view || !index.isValid())
        return false;
    showPlainToolTip(event->globalPos(), index.data().toString(), view);
    // Returning true consumes the event, so the default tooltip is not shown as well.
    return true;
}

void ImportPreviewRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                     const QModelIndex &index) const
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect card = option.rect.adjusted(0, 0, 0, -previewGap);
    fillRounded(painter, card, 8, AppTheme::canvas());
    QRect content = card.adjusted(previewPadding, previewPadding, -previewPadding, -previewPadding);

    if (index.data(ImportPreviewModel::existsRole).toBool()) {
        painter->setFont(existsFont());
        painter->setPen(AppTheme::orange());
        const QString exists = QStringLiteral("Exists");
        const int width = QFontMetrics(existsFont()).horizontalAdvance(exists);
        painter->drawText(content, Qt::AlignRight | Qt::AlignVCenter, exists);
        // Narrows the content by the tag's width plus 12, so the title and detail elide before
        // reaching the tag.
        content.setRight(content.right() - width - 12);
    }

    const QFontMetrics titleMetrics(titleFont());
    painter->setFont(titleFont());
    painter->setPen(AppTheme::foreground());
    painter->drawText(QRect(content.left(), content.top(), content.width(), titleMetrics.height()),
                      Qt::AlignLeft | Qt::AlignVCenter,
                      titleMetrics.elidedText(index.data().toString(), Qt::ElideRight, content.width()));
    const QFontMetrics detailMetrics(detailFont());
    painter->setFont(detailFont());
    painter->setPen(AppTheme::muted());
    painter->drawText(QRect(content.left(), content.top() + titleMetrics.height() + previewLineGap, content.width(),
                            detailMetrics.height()),
                      Qt::AlignLeft | Qt::AlignVCenter,
                      detailMetrics.elidedText(index.data(ImportPreviewModel::detailRole).toString(), Qt::ElideRight,
                                               content.width()));
    painter->restore();
}

QSize ImportPreviewRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    // The height is the same for every row: one title line and one detail line.
    const int height = QFontMetrics(titleFont()).height() + previewLineGap + QFontMetrics(detailFont()).height()
        + 2 * previewPadding + previewGap;
    return QSize(option.rect.width(), height);
}

bool ImportPreviewRowDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &,
                                         const QModelIndex &index)
{
    if (!event || !view || !index.isValid())
        return false;
    // The tooltip puts the title and the detail on separate lines, both in full.
    showPlainToolTip(event->globalPos(),
                     index.data().toString() + QLatin1Char('\n') + index.data(ImportPreviewModel::detailRole).toString(),
                     view);
    return true;
}
