/*
 * Makes a CardSurface clickable: a left press followed by a release inside the card, or Space,
 * Return or Enter while it has focus, emits clicked.
 */
#include "CardButton.h"

#include <QKeyEvent>
#include <QMouseEvent>

#include <utility>

CardButton::CardButton(QWidget *parent) : CardSurface(false, parent)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
}

void CardButton::mousePressEvent(QMouseEvent *event)
{
    // Presses with other buttons go to the base class.
    if (event->button() != Qt::LeftButton)
        return CardSurface::mousePressEvent(event);
    m_pressed = true;
    event->accept();
}

void CardButton::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return CardSurface::mouseReleaseEvent(event);
    // m_pressed is cleared on every left release; clicked fires only if the press began here and
    // the release is still inside the card, so dragging off cancels.
    const bool wasPressed = std::exchange(m_pressed, false);
    event->accept();
    if (wasPressed && rect().contains(event->position().toPoint()))
        emit clicked();
}

void CardButton::keyPressEvent(QKeyEvent *event)
{
    // The keys emit on press, without waiting for a release.
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        event->accept();
        emit clicked();
        return;
    default:
        CardSurface::keyPressEvent(event);
    }
}
