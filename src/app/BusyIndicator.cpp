/*
 * A round busy spinner: a faint circle with a muted 100-degree arc that a timer moves while the
 * widget is visible.
 */
#include "BusyIndicator.h"

#include "AppTheme.h"

#include <QPainter>
#include <QTimer>

BusyIndicator::BusyIndicator(int diameter, QWidget *parent) : QWidget(parent), m_timer(new QTimer(this))
{
    setFixedSize(diameter, diameter);
    m_timer->setInterval(60);
    connect(m_timer, &QTimer::timeout, this, [this] {
        // 30 degrees every 60 ms: a full turn takes 12 ticks, 720 ms, and the modulo keeps the
        // angle in 0 to 359.
        m_angle = (m_angle + 30) % 360;
        update();
    });
}

void BusyIndicator::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Inset by 2 pixels so the 2-pixel pen stays inside the widget.
    const QRectF box = QRectF(rect()).adjusted(2, 2, -2, -2);
    painter.setPen(QPen(AppTheme::border(), 2));
    painter.drawEllipse(box);
    painter.setPen(QPen(AppTheme::muted(), 2, Qt::SolidLine, Qt::RoundCap));
    // Qt measures arcs in sixteenths of a degree; a growing negative start turns the arc
    // clockwise.
    painter.drawArc(box, -m_angle * 16, 100 * 16);
}

void BusyIndicator::showEvent(QShowEvent *)
{
    // The timer runs only while the widget is shown and stops when it is hidden.
    m_timer->start();
}

void BusyIndicator::hideEvent(QHideEvent *)
{
    m_timer->stop();
}
