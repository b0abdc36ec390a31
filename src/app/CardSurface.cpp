/*
 * Paints a rounded panel with a one-pixel outline that is blue while selected; cardSurface wraps
 * any widget in such a card.
 */
#include "CardSurface.h"

#include "AppTheme.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

CardSurface::CardSurface(bool selected, QWidget *parent)
    : QFrame(parent), m_selected(selected)
{
}

void CardSurface::setSelected(bool selected)
{
    // A repaint happens only when the selection actually changes.
    if (m_selected == selected)
        return;
    m_selected = selected;
    update();
}

QColor CardSurface::strokeColour() const
{
    if (!m_selected)
        return AppTheme::border();
    QColor colour = AppTheme::blue();
    // The selected outline is blue at 70% opacity.
    colour.setAlphaF(0.7f);
    return colour;
}

void CardSurface::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The stroke is centred on the outline, like the fill's edge.
    const QRectF shape = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    // Corner radius 10 in both directions.
    path.addRoundedRect(shape, 10, 10);
    painter.fillPath(path, AppTheme::panel());
    painter.setPen(QPen(strokeColour(), 1));
    painter.drawPath(path);
}

// Returns an unparented card with zero margins around the content, which the layout reparents to
// the card; the caller places the card in a layout or gives it a parent.
CardSurface *cardSurface(QWidget *content, bool selected)
{
    auto *surface = new CardSurface(selected);
    auto *layout = new QVBoxLayout(surface);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
    return surface;
}
