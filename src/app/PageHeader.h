#pragma once

#include <QWidget>

class QLabel;

// The title block at the top of every workspace: a large title with a
// one-line explanation beneath it, at the leading edge.
class PageHeader : public QWidget {
    Q_OBJECT
public:
    PageHeader(const QString &title, const QString &subtitle, QWidget *parent = nullptr);
    QString title() const;
    QString subtitle() const;

private:
    QLabel *m_title;
    QLabel *m_subtitle;
};
