#pragma once

#include "CardSurface.h"

// A card that is a plain button: the whole card is the click target (mouse,
// or Space and Return once it has the focus). It draws no pressed or hover
// state of its own; a selected card shows the blue outline.
class CardButton : public CardSurface {
    Q_OBJECT
public:
    explicit CardButton(QWidget *parent = nullptr);

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool m_pressed = false;
};
