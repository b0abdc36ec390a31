#pragma once

#include <QListView>

class SiteRowDelegate;

// The site list inside the scrolling page: as tall as its rows, so the page
// scrolls rather than the list; rows are laid out, and only those in view
// are drawn, by the item view. Switches the rows between the one- and
// two-line arrangement as its width crosses the threshold.
class SiteListView : public QListView {
    Q_OBJECT
public:
    SiteListView(SiteRowDelegate *delegate, QWidget *parent = nullptr);

    SiteRowDelegate *rowDelegate() const { return m_delegate; }
    // The height all rows and the frame take.
    int contentHeight() const;
    void fitHeight();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    SiteRowDelegate *m_delegate;
};
