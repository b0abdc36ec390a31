#pragma once

#include <QPersistentModelIndex>
#include <QRect>
#include <QStyledItemDelegate>

class NetworkConfigurator;

// Draws one saved network of the site list and handles its controls: the
// icon tile, site name and subtitle; the address column; "View Devices",
// "Review & Apply" and the menu button. Rows whose width inside the 14 pt
// side insets is at least 800 pt are one line of 46 pt, narrower ones two
// lines of 84 pt. Every row but the first has a 1 pt separator above it;
// the first keeps that point empty, so all rows have one height and the
// list lays them out without asking each.
class SiteRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    enum class Control { none, viewDevices, review, menu, address };

    struct Geometry {
        bool wide = true;
        QRect row;        // below the separator
        QRect tile;
        QRect title;
        QRect subtitle;
        QRect addressLine;
        QRect detailLine;
        QRect viewDevices; // empty when the row does not offer it
        QRect review;
        QRect menu;
    };

    static constexpr int wideHeight = 46;
    static constexpr int compactHeight = 84;
    static constexpr int sideInset = 14;
    static constexpr int wideWidth = 800;

    explicit SiteRowDelegate(NetworkConfigurator *configurator, QObject *parent = nullptr);

    // Whether rows of this full width use the one-line arrangement.
    static bool isWide(int rowWidth) { return rowWidth - 2 * sideInset >= wideWidth; }
    static int rowHeight(bool wide) { return (wide ? wideHeight : compactHeight) + 1; }
    static Geometry geometry(const QRect &itemRect, bool showsViewDevices);
    static Geometry geometry(const QRect &itemRect, const QModelIndex &index);
    static Control controlAt(const Geometry &geometry, const QPoint &point);
    static QString viewDevicesTitle();
    static QString reviewTitle();
    // The help text shown at a point of a row; empty where there is none.
    static QString helpText(const QModelIndex &index, const QRect &itemRect, const QPoint &point);

    void setWide(bool wide) { m_wide = wide; }
    bool isWide() const { return m_wide; }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

    // The address line opens as a read-only field, so it can be selected and copied.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;

signals:
    void viewDevicesRequested(const QModelIndex &index);
    void reviewRequested(const QModelIndex &index);
    // The menu button, with the point below it where the menu opens (global).
    void menuRequested(const QModelIndex &index, const QPoint &globalPosition);
    void addressClicked(const QModelIndex &index);

private:
    NetworkConfigurator *m_configurator;
    bool m_wide = true;
    QPersistentModelIndex m_pressed;
    Control m_pressedControl = Control::none;
};
