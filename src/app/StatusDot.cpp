/*
 * Paints a borderless, antialiased circle filling its fixed square size on a translucent
 * background; setColour repaints only when the colour really changes.
 */
#include "StatusDot.h"

#include <QPainter>

StatusDot::StatusDot(const QColor &colour, int diameter, QWidget *parent)
    : QWidget(parent), m_colour(colour)
{
    setFixedSize(diameter, diameter);
    setAttribute(Qt::WA_TranslucentBackground);
}

void StatusDot::setColour(const QColor &colour)
{
    if (m_colour == colour)
        return;
    m_colour = colour;
    update();
}

void StatusDot::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_colour);
    painter.drawEllipse(rect());
}
