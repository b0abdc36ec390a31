#include "AddressWarnings.h"

#include "CopyAction.h"
#include "DeviceDetails.h"

#include "app/AppTheme.h"

#include <QPainter>


namespace {

const QString resolveText = QStringLiteral("Resolve before continuing");
const QString conflictingPrefix = QStringLiteral("Conflicting device: ");
constexpr int conflictRowHeight = 44;
constexpr int duplicateRowHeight = 26;

bool isConflict(const QModelIndex &index)
{
    const auto *model = qobject_cast<const AddressWarningsModel *>(index.model());
    return model && model->kind() == AddressWarningsModel::Kind::conflict;
}

} // namespace

AddressWarningsModel::AddressWarningsModel(Kind kind, QObject *parent) : QAbstractListModel(parent), m_kind(kind) {}

void AddressWarningsModel::setWarnings(const QMap<QString, QStringList> &warnings)
{
    QList<QPair<QString, QString>> rows;
    for (auto it = warnings.cbegin(); it != warnings.cend(); ++it)
        rows.append({it.key(), DeviceDetails::singleLine(it.value().join(QStringLiteral(" · ")))});
    if (rows == m_rows)
        return;
    beginResetModel();
    m_rows = rows;
    endResetModel();
}

int AddressWarningsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant AddressWarningsModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const auto &[address, macs] = m_rows[index.row()];
    switch (role) {
    case AddressRole:
        return address;
    case MacAddressesRole:
        return macs;
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        if (m_kind == Kind::conflict)
            return address + QLatin1Char(' ') + conflictingPrefix + macs + QLatin1Char(' ') + resolveText;
        return address + QLatin1Char(' ') + macs;
    default:
        return {};
    }
}

AddressWarningsList::AddressWarningsList(AddressWarningsModel *model, QWidget *parent) : QListView(parent)
{
    setProperty("plainRows", true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setUniformItemSizes(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setItemDelegate(new AddressWarningDelegate(this));
    setModel(model);
    addCopyAction(this, AddressWarningsModel::MacAddressesRole,
                  [this](const QStringList &lines) { emit copyRequested(lines.join(QLatin1Char('\n'))); });
    connect(model, &QAbstractItemModel::modelReset, this, &AddressWarningsList::fitHeight);
    fitHeight();
}

void AddressWarningsList::fitHeight()
{
    const auto *warnings = static_cast<const AddressWarningsModel *>(model());
    const int row = warnings->kind() == AddressWarningsModel::Kind::conflict ? conflictRowHeight : duplicateRowHeight;
    setFixedHeight(warnings->rowCount() * row + 2 * frameWidth());
    // Fixed heights alone do not tell the layouts above that this one changed.
    updateGeometry();
}

void AddressWarningDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    painter->save();
    if (option.state & QStyle::State_Selected) {
        QColor tint = AppTheme::blue();
        tint.setAlpha(70);
        painter->fillRect(option.rect, tint);
    }
    const QString address = index.data(AddressWarningsModel::AddressRole).toString();
    const QString macs = index.data(AddressWarningsModel::MacAddressesRole).toString();
    const QRect row = option.rect.adjusted(2, 0, -2, 0);
    if (isConflict(index)) {
        const QFont resolveFont = AppTheme::font(10, QFont::DemiBold);
        const int resolveWidth = QFontMetrics(resolveFont).horizontalAdvance(resolveText) + 12;
        const QRect left = row.adjusted(0, 4, -resolveWidth, -4);
        const QFont addressFont = [] {
            QFont f = AppTheme::monospacedFont(13);
            f.setWeight(QFont::DemiBold);
            return f;
        }();
        const QRect top(left.left(), left.top(), left.width(), left.height() / 2);
        const QRect bottom(left.left(), top.bottom() + 1, left.width(), left.height() - top.height());
        painter->setFont(addressFont);
        painter->setPen(AppTheme::foreground());
        painter->drawText(top, Qt::AlignLeft | Qt::AlignVCenter, address);
        const QFont macFont = AppTheme::monospacedFont(10);
        painter->setFont(macFont);
        painter->setPen(AppTheme::red());
        painter->drawText(bottom, Qt::AlignLeft | Qt::AlignVCenter,
                          QFontMetrics(macFont).elidedText(conflictingPrefix + macs, Qt::ElideRight, bottom.width()));
        painter->setFont(resolveFont);
        painter->drawText(row, Qt::AlignRight | Qt::AlignVCenter, resolveText);
    } else {
        const QFont addressFont = AppTheme::monospacedFont(12);
        painter->setFont(addressFont);
        painter->setPen(AppTheme::foreground());
        const int addressWidth = QFontMetrics(addressFont).horizontalAdvance(address) + 16;
        painter->drawText(row, Qt::AlignLeft | Qt::AlignVCenter, address);
        const QFont macFont = AppTheme::monospacedFont(10);
        painter->setFont(macFont);
        painter->setPen(AppTheme::orange());
        const QRect right = row.adjusted(addressWidth, 0, 0, 0);
        painter->drawText(right, Qt::AlignRight | Qt::AlignVCenter,
                          QFontMetrics(macFont).elidedText(macs, Qt::ElideLeft, right.width()));
    }
    painter->restore();
}

QSize AddressWarningDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    return QSize(option.rect.width(), isConflict(index) ? conflictRowHeight : duplicateRowHeight);
}
